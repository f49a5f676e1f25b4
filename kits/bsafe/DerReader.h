#pragma once
// A strict reader of the DER shapes RSA key encodings use: definite minimal lengths only,
// every length checked against the bytes that are there.

#include <cstddef>

#include <openssl/bn.h>

class DerReader {
public:
    DerReader() = default;
    DerReader(const unsigned char* data, size_t length) : mData(data), mLength(length) {}

    // Reads the next element if it has tag; contents then reads inside it.
    bool Read(unsigned char tag, DerReader& contents);
    // Reads a non-negative INTEGER into a new number (freed by the caller).
    bool ReadInteger(BIGNUM*& number);
    // Reads an INTEGER that must equal value.
    bool ReadSmallInteger(long value);
    bool NextIs(unsigned char tag) const { return mLength > 0 && mData[0] == tag; }
    bool AtEnd() const { return mLength == 0; }
    // The bytes not read yet.
    const unsigned char* Data() const { return mData; }
    size_t Length() const { return mLength; }

private:
    bool ReadLength(size_t& length);

    const unsigned char* mData = nullptr;
    size_t mLength = 0;
};

constexpr unsigned char kDerInteger = 0x02;
constexpr unsigned char kDerBitString = 0x03;
constexpr unsigned char kDerOctetString = 0x04;
constexpr unsigned char kDerNull = 0x05;
constexpr unsigned char kDerObject = 0x06;
constexpr unsigned char kDerSequence = 0x30;
constexpr unsigned char kDerAttributes = 0xa0;  // [0] IMPLICIT SET OF
