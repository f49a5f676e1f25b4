/*
 * Picks the text shown for a network error from one fixed table per kind of error. Each getter
 * goes through CurrentErrorText, which settles the voice from the preference, draws random bits
 * only for a haiku, and leaves the choice to ChooseErrorText. The only mutable state here is two
 * function pointers, the preference reader and the random source; while one is null, a built-in
 * fallback takes its place. ChooseErrorText itself reads neither pointer, so the same arguments
 * give the same text.
 */
#include "app/Haiku.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "app/DefaultPrefs.h"
#include "app/Strings.h"

namespace {

// Order matters in these tables: index 0 is the plain sentence, and everything after it is open to
// the random draw. A new haiku can be appended without touching other code, because the count is
// taken from the array. It must keep its single "%s", since callers use every entry as a format
// with one argument.
constexpr const char* kUnknownHostTexts[] = {
    kNetErrorUnknownHost,
    "%s\n\nNo house at this name\nthe postman walks the long road\nand carries it home",
    "%s\n\nI called out your name\nacross the empty valley\nonly wind replied",
    "%s\n\nA map with no town\nwhere the address said to go\nonly grass and sky",
    "%s\n\nThe name you typed in\npoints at nothing in the dark\na star that burned out",
    "%s\n\nFog over the bay\nthe lighthouse you set out for\nwas never built there",
    "%s\n\nKnocking on a door\npainted on a garden wall\nno one lives inside",
    "%s\n\nThe phone book is thick\nyet this server's name is not\nin any listing",
    "%s\n\nLetters to nowhere\ncome back with seals unbroken\nmarked: no such person",
    "%s\n\nA river's far shore\nthe ferryman shakes his head\nno such land out there",
    "%s\n\nSnow covers the signs\non the road to the village\nI turn back alone",
    "%s\n\nThe cranes fly south now\nto a marsh that was drained dry\nthey circle and call",
    "%s\n\nAsk the registry\nit has never heard this name\nsilence in its halls",
    "%s\n\nDots between the words\nlead me down a branching path\nthe last branch is bare",
    "%s\n\nMoonlight on the lake\nI reach for the mirrored house\nmy hand finds water",
    "%s\n\nSpelled wrong, or moved on?\nthe sign above the doorway\nhas been taken down",
    "%s\n\nA harbor on charts\ndrawn by a sailor long dead\nthe sea has no coast",
    "%s\n\nFootprints in the sand\nleading to a house of air\nthe tide takes them both",
    "%s\n\nNobody answers\nthe name echoes through the net\nand comes back empty",
    "%s\n\nAn old friend's address\nscribbled on a faded card\nthe street was renamed",
};

constexpr const char* kRefusedTexts[] = {
    kNetErrorRefused,
    "%s\n\nThe shop door is locked\na note says back after lunch\ncome again later",
    "%s\n\nThe server's asleep\ncurled up in its humming rack\nlet it dream a while",
    "%s\n\nClosed for the winter\nthe inn's shutters bang in wind\nreturn in the spring",
    "%s\n\nKnock, and the door stays\nshut: the keeper is away\nknock again at dusk",
    "%s\n\nThe tea house is dark\nthe kettle has gone cold now\nit will boil again",
    "%s\n\nThe bridge is raised up\nboats pass slowly underneath\nwait, it will come down",
    "%s\n\nThe server lies down\nturning away each caller\nuntil it is well",
    "%s\n\nLow tide at the pier\nno ferry leaves the harbor\nthe sea will return",
    "%s\n\nGone fishing, it says\nthe sign on the server room\ntry again at noon",
    "%s\n\nAll lines are busy\nthe operator sighs and\nsays please call back soon",
    "%s\n\nRain on the playground\nthe swings hang still and empty\ncome back when it clears",
};

constexpr const char* kFileNotFoundTexts[] = {
    kNetErrorFileNotFound,
    "%s\n\nThe shelf holds a gap\nwhere this book once used to stand\ndust marks its outline",
    "%s\n\nFolder by folder\nI searched for the page you named\nit is not in here",
};

constexpr const char* kGenericTexts[] = {
    kNetErrorGeneric,
    "%s\n\nSomething went astray\nbetween the asking and the\nanswer; who can say",
    "%s\n\nA cup slips and breaks\nno one saw just how it fell\nonly the pieces",
    "%s\n\nThe kite string has snapped\nsomewhere high above the field\nthe wind keeps its prize",
    "%s\n\nRipples on the pond\na stone fell but none can tell\nwhat it was or why",
};

// With a single haiku the draw always yields index 0, so the haiku voice shows this one each time.
// Removing it would leave ChooseErrorText indexing an empty span.
constexpr const char* kTimeoutTexts[] = {
    kNetErrorTimeout,
    "%s\n\nThe long night goes by\nstill no letter at the gate\nthe candle burns out",
};

constexpr const char* kUnauthorizedTexts[] = {
    kNetErrorUnauthorized,
    "%s\n\nThe gatekeeper stares\nyour name or the secret word\ndoes not fit the lock",
};

// Atomic, so that a setter on one thread and a getter on another do not race on the pointer.
std::atomic<HaikuPreferenceReader> sPreferenceReader{nullptr};
std::atomic<RandomBitsSource> sRandomBitsSource{nullptr};

// Scans the default table up to the row whose name is null, which ends it. A preference that is
// not listed counts as off.
bool DefaultHaikuPreference()
{
    for (const DefaultBoolPref* row = GetDefaultBoolPrefs(); row->name != nullptr; ++row) {
        if (std::strcmp(row->name, "HaikuErrorMessages") == 0)
            return row->value;
    }
    return false;
}

uint32 CLibraryRandomBits()
{
    // HaikuIndex scales its draw against 2^31, so a smaller RAND_MAX would favour the first
    // entries. With a maximum of 32767 and 19 haiku, the product never reaches 2^31 and the index
    // would be 0 every time.
    static_assert(RAND_MAX == 0x7FFFFFFF, "the haiku choice expects 31 random bits from rand");
    return uint32(std::rand());
}

// trunc(count × r / 2^31) for the low 31 bits r, worked out in 64 bits so that it cannot
// overflow; always below count.
size_t HaikuIndex(size_t count, uint32 randomBits)
{
    // Dropping the top bit keeps r below 2^31, and so the result below count. For 19 haiku, r =
    // 0x40000000 gives 9.5, cut to 9, and the largest r gives 18. A count of 0 would still return
    // 0, which is no valid index.
    const uint64 r = randomBits & 0x7FFFFFFFu;
    return size_t((uint64(count) * r) >> 31);
}

const char* CurrentErrorText(NetErrorText error)
{
    // The pointer is loaded once into a local: with a second load, a reset to null between the
    // test and the call would end in a call through null.
    const HaikuPreferenceReader reader = sPreferenceReader.load();
    const bool haiku = reader != nullptr ? reader() : DefaultHaikuPreference();
    // The plain voice ignores the bits, so 0 is passed and the random source is not advanced.
    if (!haiku)
        return ChooseErrorText(error, ErrorVoice::Plain, 0);
    const RandomBitsSource source = sRandomBitsSource.load();
    return ChooseErrorText(error, ErrorVoice::Haiku, source != nullptr ? source() : CLibraryRandomBits());
}

}  // namespace

std::span<const char* const> GetErrorTexts(NetErrorText error)
{
    // There is no default case, so compilers that check enum switches can point out an enumerator
    // added without a table. Generic leaves the switch and shares the final return with values
    // outside the enum. The spans refer to static arrays and stay valid while the program runs.
    switch (error) {
    case NetErrorText::UnknownHost:
        return kUnknownHostTexts;
    case NetErrorText::Refused:
        return kRefusedTexts;
    case NetErrorText::FileNotFound:
        return kFileNotFoundTexts;
    case NetErrorText::Timeout:
        return kTimeoutTexts;
    case NetErrorText::Unauthorized:
        return kUnauthorizedTexts;
    case NetErrorText::Generic:
        break;
    }
    return kGenericTexts;
}

const char* ChooseErrorText(NetErrorText error, ErrorVoice voice, uint32 randomBits)
{
    const std::span<const char* const> texts = GetErrorTexts(error);
    if (voice == ErrorVoice::Plain)
        return texts[0];
    // Skipping entry 0 keeps the plain sentence out of the draw; index 9 here is therefore entry
    // 10 of the full table.
    const std::span<const char* const> haiku = texts.subspan(1);
    return haiku[HaikuIndex(haiku.size(), randomBits)];
}

// In the haiku voice each call draws again, so a caller that needs the same text twice must keep
// the returned pointer. It points to static text and must not be freed.
const char* GetErrorUnknownHost() { return CurrentErrorText(NetErrorText::UnknownHost); }
const char* GetErrorRefused() { return CurrentErrorText(NetErrorText::Refused); }
const char* GetErrorFileNotFound() { return CurrentErrorText(NetErrorText::FileNotFound); }
const char* GetErrorGeneric() { return CurrentErrorText(NetErrorText::Generic); }
const char* GetErrorTimeout() { return CurrentErrorText(NetErrorText::Timeout); }
const char* GetErrorUnauthorized() { return CurrentErrorText(NetErrorText::Unauthorized); }

void SetHaikuPreferenceReader(HaikuPreferenceReader reader)
{
    // Takes effect from the next getter call; a call that has already loaded the old reader still
    // finishes with it.
    sPreferenceReader.store(reader);
}

void SetRandomBitsSource(RandomBitsSource source)
{
    sRandomBitsSource.store(source);
}
