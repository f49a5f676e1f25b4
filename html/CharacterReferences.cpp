/*
 * Turns the text of a character reference, without its ampersand, into a Unicode code point.
 * AmpersandCharacter sends text beginning with '#' to NumberedChar and searches a sorted table for
 * anything else. The second field of a result is true when the text is refused outright, and false
 * with code 0 when a name is only begun. Small numbers pass through the document's encoding, so
 * the same reference can give different characters in different documents.
 */
#include "html/CharacterReferences.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "html/DocumentEncoding.h"

namespace {

struct NamedReference {
    const char* name;
    uint32 code;
};

// Sorted by byte value, so that a binary search finds the names a text begins.
constexpr NamedReference kNamedReferences[] = {
    {"AElig", 198}, {"Aacute", 193}, {"Acirc", 194}, {"Agrave", 192}, {"Alpha", 913},
    {"Aring", 197}, {"Atilde", 195}, {"Auml", 196}, {"Beta", 914}, {"Ccedil", 199},
    {"Chi", 935}, {"Dagger", 8225}, {"Delta", 916}, {"ETH", 208}, {"Eacute", 201},
    {"Ecirc", 202}, {"Egrave", 200}, {"Epsilon", 917}, {"Eta", 919}, {"Euml", 203},
    {"Gamma", 915}, {"Iacute", 205}, {"Icirc", 206}, {"Igrave", 204}, {"Iota", 921},
    {"Iuml", 207}, {"Kappa", 922}, {"Lambda", 923}, {"Mu", 924}, {"Ntilde", 209}, {"Nu", 925},
    {"OElig", 338}, {"Oacute", 211}, {"Ocirc", 212}, {"Ograve", 210}, {"Omega", 937},
    {"Omicron", 927}, {"Oslash", 216}, {"Otilde", 213}, {"Ouml", 214}, {"Phi", 934},
    {"Pi", 928}, {"Prime", 8243}, {"Psi", 936}, {"Rho", 929}, {"Scaron", 352}, {"Sigma", 931},
    {"THORN", 222}, {"Tau", 932}, {"Theta", 920}, {"Uacute", 218}, {"Ucirc", 219},
    {"Ugrave", 217}, {"Upsilon", 933}, {"Uuml", 220}, {"Xi", 926}, {"Yacute", 221},
    {"Yuml", 376}, {"Zeta", 918}, {"aacute", 225}, {"acirc", 226}, {"acute", 180},
    {"aelig", 230}, {"agrave", 224}, {"alefsym", 8501}, {"alpha", 945}, {"amp", 38},
    {"and", 8743}, {"ang", 8736}, {"aring", 229}, {"asymp", 8776}, {"atilde", 227},
    {"auml", 228}, {"bdquo", 8222}, {"beta", 946}, {"brvbar", 166}, {"bull", 8226},
    {"cap", 8745}, {"ccedil", 231}, {"cedil", 184}, {"cent", 162}, {"chi", 967}, {"circ", 710},
    {"clubs", 9827}, {"cong", 8773}, {"copy", 169}, {"crarr", 8629}, {"cup", 8746},
    {"curren", 164}, {"dArr", 8659}, {"dagger", 8224}, {"darr", 8595}, {"deg", 176},
    {"delta", 948}, {"diams", 9830}, {"divide", 247}, {"eacute", 233}, {"ecirc", 234},
    {"egrave", 232}, {"empty", 8709}, {"emsp", 8195}, {"ensp", 8194}, {"epsilon", 949},
    {"equiv", 8801}, {"eta", 951}, {"eth", 240}, {"euml", 235}, {"euro", 8364}, {"exist", 8707},
    {"fnof", 402}, {"forall", 8704}, {"frac12", 189}, {"frac14", 188}, {"frac34", 190},
    {"frasl", 8260}, {"gamma", 947}, {"ge", 8805}, {"gt", 62}, {"hArr", 8660}, {"harr", 8596},
    {"hearts", 9829}, {"hellip", 8230}, {"iacute", 237}, {"icirc", 238}, {"iexcl", 161},
    {"igrave", 236}, {"image", 8465}, {"infin", 8734}, {"int", 8747}, {"iota", 953},
    {"iquest", 191}, {"isin", 8712}, {"iuml", 239}, {"kappa", 954}, {"lArr", 8656},
    {"lambda", 955}, {"lang", 9001}, {"laquo", 171}, {"larr", 8592}, {"lceil", 8968},
    {"ldquo", 8220}, {"le", 8804}, {"lfloor", 8970}, {"lowast", 8727}, {"loz", 9674},
    {"lrm", 8206}, {"lsaquo", 8249}, {"lsquo", 8216}, {"lt", 60}, {"macr", 175},
    {"mdash", 8212}, {"micro", 181}, {"middot", 183}, {"minus", 8722}, {"mu", 956},
    {"nabla", 8711}, {"nbsp", 160}, {"ndash", 8211}, {"ne", 8800}, {"ni", 8715}, {"not", 172},
    {"notin", 8713}, {"nsub", 8836}, {"ntilde", 241}, {"nu", 957}, {"oacute", 243},
    {"ocirc", 244}, {"oelig", 339}, {"ograve", 242}, {"oline", 8254}, {"omega", 969},
    {"omicron", 959}, {"oplus", 8853}, {"or", 8744}, {"ordf", 170}, {"ordm", 186},
    {"oslash", 248}, {"otilde", 245}, {"otimes", 8855}, {"ouml", 246}, {"para", 182},
    {"part", 8706}, {"permil", 8240}, {"perp", 8869}, {"phi", 966}, {"pi", 960}, {"piv", 982},
    {"plusmn", 177}, {"pound", 163}, {"prime", 8242}, {"prod", 8719}, {"prop", 8733},
    {"psi", 968}, {"quot", 34}, {"rArr", 8658}, {"radic", 8730}, {"rang", 9002}, {"raquo", 187},
    {"rarr", 8594}, {"rceil", 8969}, {"rdquo", 8221}, {"real", 8476}, {"reg", 174},
    {"rfloor", 8971}, {"rho", 961}, {"rlm", 8207}, {"rsaquo", 8250}, {"rsquo", 8217},
    {"sbquo", 8218}, {"scaron", 353}, {"sdot", 8901}, {"sect", 167}, {"shy", 173},
    {"sigma", 963}, {"sigmaf", 962}, {"sim", 8764}, {"spades", 9824}, {"sub", 8834},
    {"sube", 8838}, {"sum", 8721}, {"sup", 8835}, {"sup1", 185}, {"sup2", 178}, {"sup3", 179},
    {"supe", 8839}, {"szlig", 223}, {"tau", 964}, {"there4", 8756}, {"theta", 952},
    {"thetasym", 977}, {"thinsp", 8201}, {"thorn", 254}, {"tilde", 732}, {"times", 215},
    {"trade", 8482}, {"uArr", 8657}, {"uacute", 250}, {"uarr", 8593}, {"ucirc", 251},
    {"ugrave", 249}, {"uml", 168}, {"upsih", 978}, {"upsilon", 965}, {"uuml", 252},
    {"weierp", 8472}, {"xi", 958}, {"yacute", 253}, {"yen", 165}, {"yuml", 255}, {"zeta", 950},
    {"zwj", 8205}, {"zwnj", 8204},
};

// Compares bytes as unsigned, as strcmp does, so capitals come before small letters and "sup"
// before "sup1". The test is strict, so a duplicate name fails as well as a misplaced one.
constexpr bool IsSortedByName()
{
    for (size_t i = 1; i < std::size(kNamedReferences); i++) {
        const char* a = kNamedReferences[i - 1].name;
        const char* b = kNamedReferences[i].name;
        while (*a && *a == *b) {
            a++;
            b++;
        }
        if (uint8(*a) >= uint8(*b))
            return false;
    }
    return true;
}

// Adding or removing a name means changing this count as well; a wrong count or order stops the
// build.
static_assert(std::size(kNamedReferences) == 252);
static_assert(IsSortedByName());

constexpr uint32 kLastCharacter = 0x10FFFF;
// Counts the characters after '#', including the x of a hexadecimal number and any leading zeros.
constexpr int32 kNumericTextLimit = 15;

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int32 DigitValue(char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsHexText(const char* text)
{
    return text[1] == 'x' || text[1] == 'X';
}

// The first code point of well-formed UTF-8, or 0.
uint32 DecodeUTF8(const uint8* bytes, int32 length)
{
    if (length < 1)
        return 0;
    uint8 lead = bytes[0];
    // The top bits of the lead byte give the length, which then picks the mask for its payload.
    // The bytes C3 A9 need 2: 3 shifted left by 6, joined with 0x29, is 0xE9, or 233.
    int32 needed = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
    if (length < needed)
        return 0;
    static constexpr uint8 kLeadMasks[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    uint32 code = lead & kLeadMasks[needed];
    for (int32 i = 1; i < needed; i++)
        code = (code << 6) | (bytes[i] & 0x3F);
    return code;
}

// One byte of the document's encoding as Unicode, or the byte's own value when the
// encoding cannot convert it (or only into the substitute). The program's own encodings
// convert no single bytes.
uint32 ByteInEncoding(uint8 byte, uint32 encoding)
{
    if (encoding == kEncodingUTF8 || encoding == kEncodingJapaneseDetect)
        return byte;
    char source = char(byte);
    std::string utf8;
    // Starts from 0 on each call, so no shift state carries over from one reference to the next.
    int32 state = 0;
    if (ConvertToUTF8(encoding, &source, 1, utf8, &state) != 1 || utf8.empty())
        return byte;
    // The substitute character signals a failed conversion, unless the byte is that character
    // itself and was converted correctly.
    if (utf8.size() == 1 && utf8[0] == Z_DEFAULT_SUBSTITUTE && byte != uint8(Z_DEFAULT_SUBSTITUTE))
        return byte;
    uint32 code = DecodeUTF8(reinterpret_cast<const uint8*>(utf8.data()), int32(utf8.size()));
    return code ? code : byte;
}

}  // namespace

bool IsReferenceDigit(const char* text, char c)
{
    // Letters a to f count only after "#x": an a continues "#x1" but not "#1". Decimal digits
    // count after a name too, as "frac12" needs. The '#' is tested first, so an empty text is not
    // read past its NUL.
    return DigitValue(c, text[0] == '#' && IsHexText(text)) >= 0;
}

ReferenceLookup NumberedChar(const char* text, uint32 encoding)
{
    size_t length = strlen(text + 1);
    // At least two characters must follow the '#', the x included. Text outside these lengths gets
    // the default result before any digit is looked at.
    if (length < 2 || length > kNumericTextLimit)
        return {};
    bool hex = IsHexText(text);
    uint32 value = 0;
    for (const char* digit = text + (hex ? 2 : 1); *digit; digit++) {
        int32 digitValue = DigitValue(*digit, hex);
        if (digitValue < 0)
            return {0, true};
        value = value * (hex ? 16 : 10) + uint32(digitValue);
        // Checked after every digit, so value never exceeds 0x10FFFF before it is multiplied again
        // and cannot wrap in 32 bits. "#1114112" is one too many and is refused.
        if (value > kLastCharacter)
            return {0, true};
    }
    // Numbers below 256 are taken as bytes of the document's encoding, not as Unicode: "#xE9" is
    // 14 * 16 + 9 = 233 and goes to ByteInEncoding. Zero skips the conversion and stays 0. From
    // 256 up the number is the code point.
    if (value < 256)
        return {value ? ByteInEncoding(uint8(value), encoding) : 0, false};
    return {value, false};
}

ReferenceLookup AmpersandCharacter(const char* text, uint32 encoding)
{
    if (text[0] == '#')
        return NumberedChar(text, encoding);
    // Empty text fails here too, since its NUL is not a letter.
    if (!IsLetter(text[0]) || strlen(text) >= size_t(kReferenceNameLimit))
        return {0, true};
    const NamedReference* end = std::end(kNamedReferences);
    // Finds the first name not below the text. Names that begin with the text sort from that point
    // on, so looking at this one entry is enough: "cop" lands on "copy", while "copyx" lands on
    // "crarr" and is refused.
    const NamedReference* found = std::lower_bound(std::begin(kNamedReferences), end, text,
        [](const NamedReference& entry, const char* key) { return strcmp(entry.name, key) < 0; });
    size_t textLength = strlen(text);
    if (found == end || strncmp(found->name, text, textLength) != 0)
        return {0, true};
    // A whole name gives its code even if a longer one exists, as with "sup" and "sup1". A mere
    // beginning such as "cop" gives 0 without being refused, so more characters may still complete
    // it.
    return {found->name[textLength] == '\0' ? found->code : 0, false};
}
