// Any bytes through the tokenizer, in any encoding, as markup or plain text, with scripts
// that write into the document: the bytes are tokenized once in one block and once cut
// into blocks at points the input chooses, and the two token streams must be the same.
// Every text handed on must be UTF-8 (unless the document is UTF-8 taken as it is) and
// every tag code one of the table's.
//
// Input: one byte of options (encoding, plain text, script writes), one byte seeding the
// cuts, then the document.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

#include "html/BuilderInterface.h"
#include "html/DocumentEncoding.h"
#include "html/HTMLTags.h"
#include "html/Tokenizer.h"
#include "zel/textenc/Utf8Sequence.h"

namespace {

constexpr uint32 kEncodings[] = {kEncodingDefault, Z_ISO_8859_1_CONVERSION, Z_SHIFT_JIS_CONVERSION,
    Z_EUC_JP_CONVERSION, Z_ISO_2022_JP_CONVERSION, Z_UCS2_BE_CONVERSION, kEncodingJapaneseDetect,
    kEncodingUTF8};
constexpr char kScriptWrite[] = "<b a=\"&eacute;\">w&amp</b><!-- ";
constexpr int kMaxScriptWrites = 4;

bool IsUTF8(const char* text, int32 length)
{
    auto* bytes = reinterpret_cast<const uint8*>(text);
    for (int32 i = 0; i < length;) {
        int32 sequence = Utf8SequenceLength(bytes + i, size_t(length - i));
        if (sequence <= 0)
            return false;
        i += sequence;
    }
    return true;
}

// Writes the stream down and checks it as it comes.
class CheckingBuilder : public BuilderInterface {
public:
    explicit CheckingBuilder(bool scriptWrites) : mScriptWrites(scriptWrites) {}

    void SetTokenizer(Tokenizer* tokenizer) { mTokenizer = tokenizer; }

    void AddTag(int16 code, Tag** attributes) override
    {
        int32 absolute = code < 0 ? -code : code;
        if (absolute < 1 || absolute > kTagCount || absolute == kTagUnknown)
            abort();
        mStream += "<" + std::to_string(code);
        for (Tag* tag = attributes ? *attributes : nullptr; tag; tag = tag->Next())
            mStream += " " + std::to_string(tag->Code()) + "=" + std::to_string(tag->Value()) + tag->String();
        mStream += ">";
        if (code == -kTagScript && mScriptWrites && mWrites++ < kMaxScriptWrites)
            mTokenizer->ReentrantWrite(reinterpret_cast<const uint8*>(kScriptWrite), int32(sizeof(kScriptWrite) - 1));
    }

    void AddText(const char* utf8, int32 length) override
    {
        if (length < 0 || (mTokenizer->Encoding() != kEncodingUTF8 && !IsUTF8(utf8, length)))
            abort();
        mStream += "\"";
        mStream.append(utf8, size_t(length));
        mStream += "\"";
    }

    void SetEncoding(uint32 encoding) override { mStream += "{" + std::to_string(encoding) + "}"; }
    void SetTagStyle(const Style&, StyleChange change) override { mStream += change == StyleChange::Open ? "+" : "-"; }
    void Finalize() override {}

    const std::string& Stream() const { return mStream; }

private:
    Tokenizer* mTokenizer = nullptr;
    bool mScriptWrites;
    int mWrites = 0;
    std::string mStream;
};

std::string Tokenize(const uint8_t* data, size_t size, uint8_t options, uint32_t cutSeed)
{
    CheckingBuilder builder((options & 0x10) != 0);
    Tokenizer tokenizer(&builder);
    builder.SetTokenizer(&tokenizer);
    tokenizer.SetEncoding(kEncodings[options % std::size(kEncodings)]);
    if (options & 0x08)
        tokenizer.IgnoreTags();
    size_t offset = 0;
    while (offset < size) {
        size_t block = size - offset;
        if (cutSeed) {
            cutSeed = cutSeed * 1103515245u + 12345u;
            block = std::min<size_t>(block, 1 + (cutSeed >> 16) % 17);
        }
        tokenizer.Write(data + offset, int32(block));
        offset += block;
    }
    tokenizer.Finish();
    return builder.Stream();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    uint8_t options = data[0];
    uint32_t cutSeed = data[1] | 0x100u;
    std::string whole = Tokenize(data + 2, size - 2, options, 0);
    std::string cut = Tokenize(data + 2, size - 2, options, cutSeed);
    if (whole != cut)
        abort();
    return 0;
}
