/*
 * Holds text as a counted run of bytes in one heap buffer, with a terminator after the last byte;
 * mData may be null while the string is empty. Most edits go through Splice or Fill, which clamp
 * the range, let OpenGap move the tail and Reserve grow the buffer, and then write the new bytes.
 * If memory is short these change nothing, and the edits built on them still return the string
 * itself. Searches and comparisons work on bytes and fold case for ASCII letters only.
 */
#include "zel/support/ZString.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Leaves room for the terminator within the int32 range.
constexpr int32 kMaxLength = INT32_MAX - 1;
constexpr int32 kMinCapacity = 15;

int32 TextLength(const char* text)
{
    return text ? int32(strnlen(text, kMaxLength)) : 0;
}

int32 TextLength(const char* text, int32 maxLength)
{
    // The text may lack a terminator if maxLength bytes can be read. "hello" with 3 gives 3, and a
    // negative limit gives 0.
    return (text && maxLength > 0) ? int32(strnlen(text, maxLength)) : 0;
}

const char* NonNull(const char* text)
{
    return text ? text : "";
}

char LowerAscii(char c)
{
    // Bytes outside A to Z pass unchanged, so multi-byte UTF-8 characters stay intact and the
    // locale plays no part.
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

struct Range {
    int32 start;
    int32 length;
};

// The part of [from, from + length) that lies inside [0, total).
Range ClampRange(int32 from, int32 length, int32 total)
{
    // A negative start uses up part of the length: from -2 with length 5 in a total of 10 gives
    // {0, 3}. From 8 with length 5 gives {8, 2}. The sum is taken in 64 bits so that a huge length
    // cannot overflow.
    int64 start = std::clamp<int64>(from, 0, total);
    int64 end = std::clamp<int64>(int64(from) + std::max<int32>(length, 0), start, total);
    return {int32(start), int32(end - start)};
}

int CompareBytes(const char* a, int32 aLength, const char* b, int32 bLength, bool ignoreCase)
{
    int32 common = std::min(aLength, bLength);
    for (int32 i = 0; i < common; i++) {
        // Compared as unsigned, so bytes above 127 sort after ASCII whether or not char is signed.
        uint8 x = uint8(ignoreCase ? LowerAscii(a[i]) : a[i]);
        uint8 y = uint8(ignoreCase ? LowerAscii(b[i]) : b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When the common part is equal the shorter text sorts first, "ab" before "abc".
    return aLength == bLength ? 0 : (aLength < bLength ? -1 : 1);
}

bool BytesEqual(const char* a, const char* b, int32 length, bool ignoreCase)
{
    return CompareBytes(a, length, b, length, ignoreCase) == 0;
}

}  // namespace

ZString::ZString(const char* text)
{
    SetTo(text);
}

ZString::ZString(const char* text, int32 maxLength)
{
    SetTo(text, maxLength);
}

ZString::ZString(const ZString& other)
{
    // Copies by stored length, so zero bytes inside the text survive, unlike setting from a plain
    // C string.
    Splice(0, 0, other.mData, other.mLength);
}

ZString::ZString(ZString&& other) noexcept
{
    // Takes over the buffer without allocating and leaves the source empty.
    Adopt(other);
}

ZString::~ZString()
{
    Free();
}

ZString& ZString::operator=(const ZString& other)
{
    if (&other != this)
        Splice(0, mLength, other.mData, other.mLength);
    return *this;
}

ZString& ZString::operator=(ZString&& other) noexcept
{
    return Adopt(other);
}

ZString& ZString::operator=(const char* text)
{
    return SetTo(text);
}

ZString& ZString::operator=(char c)
{
    return SetTo(c, 1);
}

ZString& ZString::SetTo(const char* text)
{
    // The text may be a part of this very string; Splice copies it aside before the buffer
    // changes.
    Splice(0, mLength, text, TextLength(text));
    return *this;
}

ZString& ZString::SetTo(const char* text, int32 maxLength)
{
    Splice(0, mLength, text, TextLength(text, maxLength));
    return *this;
}

ZString& ZString::SetTo(char c, int32 count)
{
    // A count of zero or less leaves the string empty.
    Fill(0, mLength, c, count);
    return *this;
}

ZString& ZString::SetToFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    SetToFormatVarArgs(format, args);
    va_end(args);
    return *this;
}

ZString& ZString::SetToFormatVarArgs(const char* format, va_list args)
{
    // Formatting into a fresh string keeps arguments that point into this one valid.
    va_list counting;
    // The first vsnprintf, which only measures, uses up its argument list, so the second needs an
    // untouched one.
    va_copy(counting, args);
    int length = vsnprintf(nullptr, 0, NonNull(format), counting);
    va_end(counting);
    // A formatting error or an overlong result empties the string, whereas a failed allocation
    // below keeps the old text.
    if (length < 0 || length > kMaxLength)
        return Truncate(0);
    ZString result;
    // Allocates even for length 0, so vsnprintf has a byte for its terminator.
    if (!result.Reserve(length))
        return *this;
    vsnprintf(result.mData, size_t(length) + 1, NonNull(format), args);
    result.mLength = length;
    return Adopt(result);
}

ZString& ZString::Adopt(ZString& from)
{
    // Without this test Free would release the very buffer about to be taken over.
    if (&from == this)
        return *this;
    Free();
    mData = from.mData;
    mLength = from.mLength;
    mCapacity = from.mCapacity;
    from.mData = nullptr;
    from.mLength = 0;
    from.mCapacity = 0;
    return *this;
}

int32 ZString::CountChars() const
{
    int32 count = 0;
    for (int32 i = 0; i < mLength; i++) {
        // Skips UTF-8 continuation bytes, those of the form 10xxxxxx. The two bytes C3 A9 count as
        // one character. Malformed text is not detected.
        if ((uint8(mData[i]) & 0xC0) != 0x80)
            count++;
    }
    return count;
}

ZString& ZString::operator+=(const ZString& other)
{
    // Appending a string to itself doubles it, because Splice copies bytes of its own buffer
    // first.
    Splice(mLength, 0, other.mData, other.mLength);
    return *this;
}

ZString& ZString::operator+=(const char* text)
{
    Splice(mLength, 0, text, TextLength(text));
    return *this;
}

ZString& ZString::operator+=(char c)
{
    Fill(mLength, 0, c, 1);
    return *this;
}

ZString& ZString::Append(const ZString& other, int32 length)
{
    Splice(mLength, 0, other.mData, std::clamp(length, 0, other.mLength));
    return *this;
}

ZString& ZString::Append(const char* text, int32 length)
{
    Splice(mLength, 0, text, TextLength(text, length));
    return *this;
}

ZString& ZString::Append(char c, int32 count)
{
    Fill(mLength, 0, c, count);
    return *this;
}

ZString& ZString::Prepend(const char* text)
{
    Splice(0, 0, text, TextLength(text));
    return *this;
}

ZString& ZString::Prepend(const char* text, int32 length)
{
    Splice(0, 0, text, TextLength(text, length));
    return *this;
}

ZString& ZString::Prepend(char c, int32 count)
{
    Fill(0, 0, c, count);
    return *this;
}

ZString& ZString::Insert(const char* text, int32 position)
{
    // A position outside the text is clamped: -5 inserts at the front, one past the end appends.
    Splice(position, 0, text, TextLength(text));
    return *this;
}

ZString& ZString::Insert(const char* text, int32 length, int32 position)
{
    Splice(position, 0, text, TextLength(text, length));
    return *this;
}

ZString& ZString::Insert(char c, int32 count, int32 position)
{
    Fill(position, 0, c, count);
    return *this;
}

ZString& ZString::operator<<(const char* text)
{
    return *this += text;
}

ZString& ZString::operator<<(const ZString& other)
{
    return *this += other;
}

ZString& ZString::operator<<(char c)
{
    return *this += c;
}

ZString& ZString::operator<<(int32 value)
{
    char text[32];
    snprintf(text, sizeof(text), "%" PRId32, value);
    return *this += text;
}

ZString& ZString::operator<<(uint32 value)
{
    char text[32];
    snprintf(text, sizeof(text), "%" PRIu32, value);
    return *this += text;
}

ZString& ZString::operator<<(int64 value)
{
    // The longest value, -9223372036854775808, takes 20 characters and a terminator.
    char text[32];
    snprintf(text, sizeof(text), "%" PRId64, value);
    return *this += text;
}

ZString& ZString::operator<<(uint64 value)
{
    char text[32];
    snprintf(text, sizeof(text), "%" PRIu64, value);
    return *this += text;
}

ZString& ZString::operator<<(float value)
{
    // The largest float has 39 digits before the point, which with sign, point, two decimals and
    // terminator makes 44 bytes.
    char text[64];
    snprintf(text, sizeof(text), "%.2f", double(value));
    return *this += text;
}

ZString& ZString::Truncate(int32 newLength)
{
    if (newLength < 0)
        newLength = 0;
    // Only ever shortens. The test also keeps the write below away from a null buffer.
    if (newLength < mLength) {
        mLength = newLength;
        mData[mLength] = '\0';
    }
    return *this;
}

ZString& ZString::Remove(int32 from, int32 length)
{
    Range range = ClampRange(from, length, mLength);
    // A gap of no bytes just pulls the tail forward; the capacity stays.
    OpenGap(range.start, range.length, 0);
    return *this;
}

ZString& ZString::RemoveFirst(const char* text)
{
    return ReplaceFirst(text, "");
}

ZString& ZString::RemoveLast(const char* text)
{
    return ReplaceLast(text, "");
}

ZString& ZString::RemoveAll(const char* text)
{
    return ReplaceAll(text, "");
}

ZString& ZString::RemoveSet(const char* setOfBytes)
{
    // One table lookup per byte replaces a search through the set. The set is of bytes, so a
    // multi-byte character in it stands for each of its bytes separately.
    bool inSet[256] = {};
    for (const char* c = NonNull(setOfBytes); *c != '\0'; c++)
        inSet[uint8(*c)] = true;
    int32 kept = 0;
    for (int32 i = 0; i < mLength; i++) {
        // The write position never passes the read position, so the text can be packed in place.
        if (!inSet[uint8(mData[i])])
            mData[kept++] = mData[i];
    }
    return Truncate(kept);
}

ZString& ZString::CopyInto(ZString& into, int32 from, int32 length) const
{
    Range range = ClampRange(from, length, mLength);
    // Copying into the same string cuts it down to the range: "hello" from 1 for 3 becomes "ell".
    into.Splice(0, into.mLength, mData ? mData + range.start : nullptr, range.length);
    return into;
}

ZString& ZString::MoveInto(ZString& into, int32 from, int32 length)
{
    CopyInto(into, from, length);
    // When both are the same string, CopyInto has already left just the wanted range, and removing
    // more would damage it.
    if (&into != this)
        Remove(from, length);
    return into;
}

void ZString::CopyInto(char* into, int32 from, int32 length) const
{
    Range range = ClampRange(from, length, mLength);
    // No terminator is written, and the caller's buffer must have room for the clamped length.
    if (into && range.length > 0)
        memcpy(into, mData + range.start, size_t(range.length));
}

int ZString::Compare(const ZString& other) const
{
    return CompareBytes(String(), mLength, other.String(), other.mLength, false);
}

int ZString::Compare(const char* text) const
{
    return CompareBytes(String(), mLength, NonNull(text), TextLength(text), false);
}

int ZString::Compare(const ZString& other, int32 length) const
{
    length = std::max(length, 0);
    // Both sides are cut to length first, so "abcdef" and "abcxyz" compare equal for 3.
    return CompareBytes(String(), std::min(mLength, length), other.String(),
                        std::min(other.mLength, length), false);
}

int ZString::Compare(const char* text, int32 length) const
{
    return CompareBytes(String(), std::clamp(length, 0, mLength), NonNull(text),
                        TextLength(text, length), false);
}

int ZString::ICompare(const ZString& other) const
{
    return CompareBytes(String(), mLength, other.String(), other.mLength, true);
}

int ZString::ICompare(const char* text) const
{
    return CompareBytes(String(), mLength, NonNull(text), TextLength(text), true);
}

int ZString::ICompare(const ZString& other, int32 length) const
{
    length = std::max(length, 0);
    return CompareBytes(String(), std::min(mLength, length), other.String(),
                        std::min(other.mLength, length), true);
}

int ZString::ICompare(const char* text, int32 length) const
{
    return CompareBytes(String(), std::clamp(length, 0, mLength), NonNull(text),
                        TextLength(text, length), true);
}

bool ZString::StartsWith(const char* prefix) const
{
    int32 length = TextLength(prefix);
    // A null or empty prefix matches every string.
    return length <= mLength && BytesEqual(String(), NonNull(prefix), length, false);
}

bool ZString::EndsWith(const char* suffix) const
{
    int32 length = TextLength(suffix);
    // The length test must come first, or a long suffix would put the pointer before the buffer.
    return length <= mLength && BytesEqual(String() + mLength - length, NonNull(suffix), length, false);
}

bool ZString::IStartsWith(const char* prefix) const
{
    int32 length = TextLength(prefix);
    return length <= mLength && BytesEqual(String(), NonNull(prefix), length, true);
}

bool ZString::IEndsWith(const char* suffix) const
{
    int32 length = TextLength(suffix);
    return length <= mLength && BytesEqual(String() + mLength - length, NonNull(suffix), length, true);
}

int32 ZString::Find(const char* text, int32 fromOffset, CaseMode mode) const
{
    int32 length = TextLength(text);
    int32 start = std::clamp(fromOffset, 0, mLength);
    // Empty or null text is never found, unlike in StartsWith. Past this point the string is not
    // empty, so mData is not null.
    if (length == 0 || length > mLength - start)
        return -1;
    if (mode == CaseMode::Exact) {
        // Works by lengths, so a zero byte inside the string does not end the search.
        const void* found = memmem(mData + start, size_t(mLength - start), text, size_t(length));
        return found ? int32(static_cast<const char*>(found) - mData) : -1;
    }
    for (int32 i = start; i <= mLength - length; i++) {
        if (BytesEqual(mData + i, text, length, true))
            return i;
    }
    return -1;
}

int32 ZString::FindBefore(const char* text, int32 beforeOffset, CaseMode mode) const
{
    int32 length = TextLength(text);
    int32 end = std::clamp(beforeOffset, 0, mLength);
    if (length == 0)
        return -1;
    // The whole match must end at or before beforeOffset. For "abc" in "abcabc" before 5, the
    // search starts at 2 and finds 0.
    for (int32 i = end - length; i >= 0; i--) {
        if (BytesEqual(mData + i, text, length, mode == CaseMode::Ignore))
            return i;
    }
    return -1;
}

int32 ZString::FindFirst(const char* text, int32 fromOffset) const
{
    return Find(text, fromOffset, CaseMode::Exact);
}

int32 ZString::FindFirst(char c, int32 fromOffset) const
{
    int32 start = std::clamp(fromOffset, 0, mLength);
    // Also keeps a null buffer away from memchr.
    if (start == mLength)
        return -1;
    const void* found = memchr(mData + start, c, size_t(mLength - start));
    return found ? int32(static_cast<const char*>(found) - mData) : -1;
}

int32 ZString::FindLast(const char* text) const
{
    return FindBefore(text, mLength, CaseMode::Exact);
}

int32 ZString::FindLast(const char* text, int32 beforeOffset) const
{
    return FindBefore(text, beforeOffset, CaseMode::Exact);
}

int32 ZString::FindLast(char c) const
{
    return FindLast(c, mLength);
}

int32 ZString::FindLast(char c, int32 beforeOffset) const
{
    // The byte at beforeOffset itself is not examined.
    for (int32 i = std::clamp(beforeOffset, 0, mLength) - 1; i >= 0; i--) {
        if (mData[i] == c)
            return i;
    }
    return -1;
}

int32 ZString::IFindFirst(const char* text, int32 fromOffset) const
{
    return Find(text, fromOffset, CaseMode::Ignore);
}

int32 ZString::IFindLast(const char* text) const
{
    return FindBefore(text, mLength, CaseMode::Ignore);
}

ZString& ZString::ReplaceFirst(const char* from, const char* to)
{
    int32 position = FindFirst(from);
    if (position >= 0)
        Splice(position, TextLength(from), to, TextLength(to));
    return *this;
}

ZString& ZString::ReplaceLast(const char* from, const char* to)
{
    int32 position = FindLast(from);
    if (position >= 0)
        Splice(position, TextLength(from), to, TextLength(to));
    return *this;
}

ZString& ZString::ReplaceAll(const char* from, const char* to, int32 fromOffset)
{
    return ReplaceEvery(from, to, fromOffset, CaseMode::Exact);
}

ZString& ZString::ReplaceAll(char from, char to, int32 fromOffset)
{
    for (int32 i = std::clamp(fromOffset, 0, mLength); i < mLength; i++) {
        // The length stays as it is, even when the new byte is zero.
        if (mData[i] == from)
            mData[i] = to;
    }
    return *this;
}

ZString& ZString::IReplaceAll(const char* from, const char* to, int32 fromOffset)
{
    return ReplaceEvery(from, to, fromOffset, CaseMode::Ignore);
}

ZString& ZString::ReplaceEvery(const char* from, const char* to, int32 fromOffset, CaseMode mode)
{
    // Built in a new string in one pass, so each byte is copied once and `from` or `to` may
    // point into this string.
    int32 position = Find(from, fromOffset, mode);
    if (position < 0)
        return *this;
    int32 fromLength = TextLength(from);
    int32 toLength = TextLength(to);
    ZString result;
    int32 done = 0;
    bool ok = true;
    // Searching resumes after each match in the old text, so inserted text is not matched again
    // and matches do not overlap. Replacing "aa" by "b" in "aaa" gives "ba".
    while (position >= 0 && ok) {
        ok = result.Splice(result.mLength, 0, mData + done, position - done) &&
             result.Splice(result.mLength, 0, to, toLength);
        done = position + fromLength;
        position = Find(from, done, mode);
    }
    // The result is taken over only if every piece was added; otherwise the old text remains.
    if (ok && result.Splice(result.mLength, 0, mData + done, mLength - done))
        Adopt(result);
    return *this;
}

ZString& ZString::ToLower()
{
    for (int32 i = 0; i < mLength; i++)
        mData[i] = LowerAscii(mData[i]);
    return *this;
}

ZString& ZString::ToUpper()
{
    for (int32 i = 0; i < mLength; i++)
        mData[i] = UpperAscii(mData[i]);
    return *this;
}

ZString& ZString::Capitalize()
{
    ToLower();
    if (mLength > 0)
        mData[0] = UpperAscii(mData[0]);
    return *this;
}

char* ZString::LockBuffer(int32 maxLength)
{
    // Room for the present text is kept whatever the caller asks. mLength does not follow writes
    // through the pointer, so UnlockBuffer must be called before the string is used again.
    return Reserve(std::max(maxLength, mLength)) ? mData : nullptr;
}

ZString& ZString::UnlockBuffer(int32 length)
{
    if (!mData)
        return *this;
    // A negative length means that the caller wrote a terminator and the text ends there. A given
    // length is held to the capacity so that the terminator stays inside the allocation.
    mLength = length < 0 ? int32(strnlen(mData, size_t(mCapacity))) : std::min(length, mCapacity);
    mData[mLength] = '\0';
    return *this;
}

bool ZString::Reserve(int32 length)
{
    if (length < 0 || length > kMaxLength)
        return false;
    // A null buffer is allocated even for length 0, so success means that mData can be written.
    if (mData && length <= mCapacity)
        return true;
    // Capacity leaves out the terminator. A full 15-byte string needing one more gets max(16, 30,
    // 15) = 30, hence 31 bytes allocated.
    int64 capacity = std::max<int64>({length, int64(mCapacity) * 2, kMinCapacity});
    capacity = std::min<int64>(capacity, kMaxLength);
    char* data = static_cast<char*>(realloc(mData, size_t(capacity) + 1));
    // The old buffer is still valid after a failed realloc, and the members still describe it.
    if (!data)
        return false;
    if (!mData)
        data[0] = '\0';
    // A terminator at the very end bounds the strlen of UnlockBuffer.
    data[capacity] = '\0';
    mData = data;
    mCapacity = int32(capacity);
    return true;
}

void ZString::Free()
{
    free(mData);
    mData = nullptr;
    mLength = 0;
    mCapacity = 0;
}

// Replaces removeLength bytes at offset (both already inside the string) by a gap of
// insertLength bytes, moving the tail. False, with nothing changed, when memory is short.
bool ZString::OpenGap(int32 offset, int32 removeLength, int32 insertLength)
{
    if (removeLength == 0 && insertLength == 0)
        return true;
    int64 newLength = int64(mLength) - removeLength + insertLength;
    if (newLength > kMaxLength || !Reserve(int32(newLength)))
        return false;
    int32 tail = mLength - offset - removeLength;
    // For "abcdef" with offset 2, one byte removed and three inserted, the tail "def" moves from 3
    // to 5 and the length becomes 8. The gap holds leftover bytes until the caller fills it.
    memmove(mData + offset + insertLength, mData + offset + removeLength, size_t(tail));
    mLength = int32(newLength);
    mData[mLength] = '\0';
    return true;
}

bool ZString::Splice(int32 offset, int32 removeLength, const char* bytes, int32 length)
{
    if (!bytes || length < 0)
        length = 0;
    if (length > 0 && PointsInto(bytes)) {
        // The bytes live in this buffer, which the splice may move or overwrite.
        char* copy = static_cast<char*>(malloc(size_t(length)));
        if (!copy)
            return false;
        memcpy(copy, bytes, size_t(length));
        // Recurses once only, as the copy lies outside this buffer.
        bool ok = Splice(offset, removeLength, copy, length);
        free(copy);
        return ok;
    }
    Range range = ClampRange(offset, removeLength, mLength);
    if (!OpenGap(range.start, range.length, length))
        return false;
    if (length > 0)
        memcpy(mData + range.start, bytes, size_t(length));
    return true;
}

bool ZString::PointsInto(const char* bytes) const
{
    uintptr_t address = reinterpret_cast<uintptr_t>(bytes);
    uintptr_t start = reinterpret_cast<uintptr_t>(mData);
    // Compared as integers because ordering pointers of unrelated objects is not defined by the
    // language. The whole allocation counts, terminator included, not just the bytes in use.
    return mData && address >= start && address <= start + uintptr_t(mCapacity);
}

bool ZString::Fill(int32 offset, int32 removeLength, char c, int32 count)
{
    count = std::max(count, 0);
    // Clamped as in Splice, but with a single byte value there is no source that could overlap the
    // buffer.
    Range range = ClampRange(offset, removeLength, mLength);
    if (!OpenGap(range.start, range.length, count))
        return false;
    if (count > 0)
        memset(mData + range.start, c, size_t(count));
    return true;
}

bool operator==(const char* text, const ZString& string)
{
    return string == text;
}

bool operator!=(const char* text, const ZString& string)
{
    return string != text;
}
