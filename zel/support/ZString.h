#pragma once
// The platform's string: a byte string (UTF-8 by convention) that owns its buffer.
// An all-zero ZString is a valid empty string, so strings embedded in zero-filled blocks
// need no constructor; String() never returns null. Offsets and ranges that reach outside
// the string are cut to the part inside it, negative lengths count as 0, and a null text
// counts as empty. When memory runs short an operation leaves the string unchanged.

#include <cstdarg>

#include "zel/support/SupportDefs.h"

class ZString {
public:
    ZString() = default;
    ZString(const char* text);
    ZString(const char* text, int32 maxLength);
    ZString(const ZString& other);
    ZString(ZString&& other) noexcept;
    ~ZString();

    ZString& operator=(const ZString& other);
    ZString& operator=(ZString&& other) noexcept;
    ZString& operator=(const char* text);
    ZString& operator=(char c);

    ZString& SetTo(const char* text);
    ZString& SetTo(const char* text, int32 maxLength);
    ZString& SetTo(char c, int32 count);
    ZString& SetToFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    ZString& SetToFormatVarArgs(const char* format, va_list args);
    // Takes over the other string's buffer and leaves it empty.
    ZString& Adopt(ZString& from);

    const char* String() const { return mData ? mData : ""; }
    int32 Length() const { return mLength; }
    bool IsEmpty() const { return mLength == 0; }
    // The number of UTF-8 characters (bytes that do not continue a sequence).
    int32 CountChars() const;
    char operator[](int32 index) const { return (index >= 0 && index < mLength) ? mData[index] : 0; }
    char ByteAt(int32 index) const { return (*this)[index]; }

    ZString& operator+=(const ZString& other);
    ZString& operator+=(const char* text);
    ZString& operator+=(char c);
    ZString& Append(const ZString& other, int32 length);
    ZString& Append(const char* text, int32 length);
    ZString& Append(char c, int32 count);
    ZString& Prepend(const char* text);
    ZString& Prepend(const char* text, int32 length);
    ZString& Prepend(char c, int32 count);
    ZString& Insert(const char* text, int32 position);
    ZString& Insert(const char* text, int32 length, int32 position);
    ZString& Insert(char c, int32 count, int32 position);

    // Numbers are appended in decimal, floats with two decimals ("1.50").
    ZString& operator<<(const char* text);
    ZString& operator<<(const ZString& other);
    ZString& operator<<(char c);
    ZString& operator<<(int32 value);
    ZString& operator<<(uint32 value);
    ZString& operator<<(int64 value);
    ZString& operator<<(uint64 value);
    ZString& operator<<(float value);

    // Cuts the string to newLength bytes (no-op when it is shorter already).
    ZString& Truncate(int32 newLength);
    ZString& Remove(int32 from, int32 length);
    ZString& RemoveFirst(const char* text);
    ZString& RemoveLast(const char* text);
    ZString& RemoveAll(const char* text);
    ZString& RemoveSet(const char* setOfBytes);
    // Copies length bytes from `from` into `into` (replacing its contents) and answers `into`;
    // MoveInto also removes them from this string. The char* form writes no terminator.
    ZString& CopyInto(ZString& into, int32 from, int32 length) const;
    ZString& MoveInto(ZString& into, int32 from, int32 length);
    void CopyInto(char* into, int32 from, int32 length) const;

    int Compare(const ZString& other) const;
    int Compare(const char* text) const;
    int Compare(const ZString& other, int32 length) const;
    int Compare(const char* text, int32 length) const;
    int ICompare(const ZString& other) const;
    int ICompare(const char* text) const;
    int ICompare(const ZString& other, int32 length) const;
    int ICompare(const char* text, int32 length) const;

    bool operator==(const ZString& other) const { return Compare(other) == 0; }
    bool operator!=(const ZString& other) const { return Compare(other) != 0; }
    bool operator<(const ZString& other) const { return Compare(other) < 0; }
    bool operator<=(const ZString& other) const { return Compare(other) <= 0; }
    bool operator>(const ZString& other) const { return Compare(other) > 0; }
    bool operator>=(const ZString& other) const { return Compare(other) >= 0; }
    bool operator==(const char* text) const { return Compare(text) == 0; }
    bool operator!=(const char* text) const { return Compare(text) != 0; }

    bool StartsWith(const char* prefix) const;
    bool EndsWith(const char* suffix) const;
    bool IStartsWith(const char* prefix) const;
    bool IEndsWith(const char* suffix) const;

    // Byte offsets, or -1 when absent; an empty or null text is never found. A search with
    // beforeOffset finds a match that lies wholly before that offset.
    int32 FindFirst(const char* text, int32 fromOffset = 0) const;
    int32 FindFirst(char c, int32 fromOffset = 0) const;
    int32 FindLast(const char* text) const;
    int32 FindLast(const char* text, int32 beforeOffset) const;
    int32 FindLast(char c) const;
    int32 FindLast(char c, int32 beforeOffset) const;
    int32 IFindFirst(const char* text, int32 fromOffset = 0) const;
    int32 IFindLast(const char* text) const;

    ZString& ReplaceFirst(const char* from, const char* to);
    ZString& ReplaceLast(const char* from, const char* to);
    ZString& ReplaceAll(const char* from, const char* to, int32 fromOffset = 0);
    ZString& ReplaceAll(char from, char to, int32 fromOffset = 0);
    ZString& IReplaceAll(const char* from, const char* to, int32 fromOffset = 0);

    // ASCII letter case only; bytes from 0x80 up are left alone.
    ZString& ToLower();
    ZString& ToUpper();
    ZString& Capitalize();

    // Direct access for code that fills the string itself: LockBuffer returns a buffer of
    // at least maxLength bytes plus a terminator; UnlockBuffer sets the length to `length`,
    // or to strlen of the buffer when length is negative.
    char* LockBuffer(int32 maxLength);
    ZString& UnlockBuffer(int32 length = -1);

private:
    enum class CaseMode { Exact, Ignore };

    bool Reserve(int32 length);
    void Free();
    bool OpenGap(int32 offset, int32 removeLength, int32 insertLength);
    bool Splice(int32 offset, int32 removeLength, const char* bytes, int32 length);
    bool PointsInto(const char* bytes) const;
    bool Fill(int32 offset, int32 removeLength, char c, int32 count);
    int32 Find(const char* text, int32 fromOffset, CaseMode mode) const;
    int32 FindBefore(const char* text, int32 beforeOffset, CaseMode mode) const;
    ZString& ReplaceEvery(const char* from, const char* to, int32 fromOffset, CaseMode mode);

    char* mData = nullptr;  // null for the empty string; else NUL-terminated
    int32 mLength = 0;
    int32 mCapacity = 0;  // bytes usable before the terminator
};

bool operator==(const char* text, const ZString& string);
bool operator!=(const char* text, const ZString& string);
