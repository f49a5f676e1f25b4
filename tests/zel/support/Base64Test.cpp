/*
 * Checks the Base64 encoder and decoder against fixed vectors, round trips and malformed text. The
 * decoder reports a status and writes into a stream, so the tests look at both the returned code
 * and the bytes the stream then holds. A fresh stream is made for each decoded text, because
 * decoded bytes go in at the stream's current position and would otherwise pile up.
 */
#include "zel/support/Base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Contents(const ZMallocIO& io)
{
    // The explicit length keeps zero bytes, which decoded data may contain.
    return std::string(static_cast<const char*>(io.Buffer()), io.BufferLength());
}

struct Vector {
    const char* plain;
    const char* encoded;
};

// RFC 4648, section 10, and the HTTP Basic example.
const Vector kVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {"Aladdin:open sesame", "QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
};

TEST(Base64Test, EncodesKnownVectors)
{
    for (const Vector& v : kVectors)
        EXPECT_EQ(EncodeBase64(v.plain, strlen(v.plain)), v.encoded) << v.plain;
}

TEST(Base64Test, DecodesKnownVectors)
{
    for (const Vector& v : kVectors) {
        ZMallocIO out;
        EXPECT_EQ(DecodeBase64(v.encoded, out), Z_OK) << v.encoded;
        EXPECT_EQ(Contents(out), v.plain) << v.encoded;
    }
}

TEST(Base64Test, RoundTripsEveryByteValueAtEveryLength)
{
    std::string bytes;
    // Since 7 and 256 share no factor, the first 256 steps already produce each byte value once.
    for (int i = 0; i < 600; i++)
        bytes += char((i * 7 + 3) % 256);
    // Lengths 0 to 20 go one by one to meet each remainder modulo 3, then jumps of 97 reach 117,
    // 214 and so on up to 505.
    for (size_t length = 0; length <= bytes.size(); length += (length < 20 ? 1 : 97)) {
        ZString encoded = EncodeBase64(bytes.data(), length);
        // Each started group of three bytes becomes four characters: for length 4, (4 + 2) / 3 * 4
        // gives 8.
        EXPECT_EQ(size_t(encoded.Length()), (length + 2) / 3 * 4);
        ZMallocIO out;
        ASSERT_EQ(DecodeBase64(encoded.String(), out), Z_OK) << length;
        EXPECT_EQ(Contents(out), bytes.substr(0, length)) << length;
    }
}

TEST(Base64Test, EncodesNothingFromNull)
{
    EXPECT_EQ(EncodeBase64(nullptr, 10), "");
    EXPECT_EQ(EncodeBase64("abc", 0), "");
}

TEST(Base64Test, DecodingSkipsWhiteSpaceAndAcceptsMissingPadding)
{
    const Vector cases[] = {
        {"foobar", " Zm9v\r\nYmFy\n"},
        {"foobar", "Z m 9 v\tY m F y"},
        {"f", "Zg"},
        {"fo", "Zm8"},
        {"f", "Zg="},
        {"f", "Zg = = "},
        {"foob", "Zm9vYg"},
        {"", "  \r\n "},
        {"", ""},
    };
    for (const Vector& c : cases) {
        ZMallocIO out;
        EXPECT_EQ(DecodeBase64(c.encoded, out), Z_OK) << c.encoded;
        EXPECT_EQ(Contents(out), c.plain) << c.encoded;
    }
}

TEST(Base64Test, RejectsBadInputAndWritesNothing)
{
    const char* cases[] = {
        "Zm9v!",     // outside the alphabet
        "Zm9v-_",    // the URL-safe alphabet is not this one
        "Zg==Zg==",  // data after padding
        "Zg=a",
        "Zm9vY",     // one dangling character carries no byte
        "Z",
        "Zg===",     // more padding than the group needs
        "Zm9v=",
        "====",
        "=",
        "Zm9v\x80",
        "Zm9v\x01",
    };
    // Several texts begin with a valid group, such as "Zm9v!", so an empty stream shows that
    // nothing is written before the whole text has been accepted.
    for (const char* text : cases) {
        ZMallocIO out;
        EXPECT_EQ(DecodeBase64(text, out), Z_BAD_DATA) << text;
        EXPECT_EQ(out.BufferLength(), 0u) << text;
    }
}

TEST(Base64Test, NullTextDecodesToNothing)
{
    ZMallocIO out;
    EXPECT_EQ(DecodeBase64(nullptr, out), Z_OK);
    EXPECT_EQ(out.BufferLength(), 0u);
}

TEST(Base64Test, DecodesLongTextsPastOneChunk)
{
    std::string plain(5000, '\0');
    for (size_t i = 0; i < plain.size(); i++)
        plain[i] = char(i * 31);
    ZString encoded = EncodeBase64(plain.data(), plain.size());
    ZMallocIO out;
    ASSERT_EQ(DecodeBase64(encoded.String(), out), Z_OK);
    EXPECT_EQ(Contents(out), plain);
}

TEST(Base64Test, AppendsAtTheStreamPosition)
{
    ZMallocIO out;
    out.Write("<<", 2);
    ASSERT_EQ(DecodeBase64("Zm9v", out), Z_OK);
    EXPECT_EQ(Contents(out), "<<foo");
}

TEST(Base64Test, ReportsAStreamThatIsFull)
{
    // Room for two bytes, while the text decodes to six.
    char buffer[2];
    ZMemoryIO out(static_cast<void*>(buffer), sizeof(buffer));
    EXPECT_EQ(DecodeBase64("Zm9vYmFy", out), Z_BUFFER_OVERFLOW);
}

}  // namespace
