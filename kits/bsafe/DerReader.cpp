/*
 * Walks DER elements over borrowed bytes, with every other read built on Read, which takes a tag
 * and a length and hands back a reader confined to the contents. Going down into a structure means
 * reading from that inner reader, while the outer one already stands behind the element.
 */
#include "kits/bsafe/DerReader.h"

#include <climits>

bool DerReader::ReadLength(size_t& length)
{
    if (mLength == 0)
        return false;
    unsigned char first = *mData++;
    mLength--;
    if (first < 0x80) {
        length = first;
        return true;
    }
    size_t count = first & 0x7f;  // 0x80 (indefinite) is not DER
    // Testing count against mLength first guarantees that mData[0] exists; a leading zero there
    // would be a longer form than needed.
    if (count == 0 || count > sizeof(size_t) || count > mLength || mData[0] == 0)
        return false;
    // Big-endian: 82 01 0A gives count 2 and length 266.
    length = 0;
    for (size_t i = 0; i < count; i++)
        length = (length << 8) | *mData++;
    mLength -= count;
    return length >= 0x80;  // a shorter one had to use the short form
}

bool DerReader::Read(unsigned char tag, DerReader& contents)
{
    if (!NextIs(tag))
        return false;
    // The header is read through a copy, so a failed Read leaves this reader where it was.
    DerReader rest(mData + 1, mLength - 1);
    size_t length;
    if (!rest.ReadLength(length) || length > rest.mLength)
        return false;
    contents = DerReader(rest.mData, length);
    mData = rest.mData + length;
    mLength = rest.mLength - length;
    return true;
}

bool DerReader::ReadInteger(BIGNUM*& number)
{
    DerReader contents;
    if (!Read(kDerInteger, contents) || contents.mLength == 0 || contents.mLength > INT_MAX)
        return false;
    const unsigned char* bytes = contents.mData;
    if (bytes[0] & 0x80)
        return false;  // negative
    if (contents.mLength > 1 && bytes[0] == 0 && !(bytes[1] & 0x80))
        return false;  // not minimal
    number = BN_bin2bn(bytes, int(contents.mLength), nullptr);
    return number != nullptr;
}

bool DerReader::ReadSmallInteger(long value)
{
    BIGNUM* number = nullptr;
    bool equal = ReadInteger(number) && BN_is_word(number, static_cast<BN_ULONG>(value));
    BN_free(number);
    return equal;
}
