#pragma once
// A builder that writes down every call the tokenizer makes, one entry per call, in a
// compact form that test tables can spell out:
//   "text"              AddText (\n, \r, \t, \" and \\ escaped, other control bytes \xNN)
//   <B> <A HREF="x">    a start tag and its attributes: strings quoted, numbers bare, a
//                       relative number with '%', a record without a code as ?
//   </B>                a closing tag
//   {encoding 11}       SetEncoding
//   {style+ fixed pre}  SetTagStyle opening a style (its bits), {style-} closing one
//   {finalize}          Finalize

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "html/BuilderInterface.h"
#include "html/HTMLTags.h"

// The entries, shared with the test: a parser deletes its builder when it goes.
class BuilderLog {
public:
    void Add(std::string entry)
    {
        std::lock_guard<std::mutex> lock(mLock);
        mEntries.push_back(std::move(entry));
        mChanged.notify_all();
    }

    std::vector<std::string> Entries()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mEntries;
    }

    // The entries separated by single blanks.
    std::string Joined()
    {
        std::string joined;
        for (const std::string& entry : Entries())
            joined += (joined.empty() ? "" : " ") + entry;
        return joined;
    }

    // Waits at most five seconds for an entry.
    bool WaitFor(const std::string& entry)
    {
        std::unique_lock<std::mutex> lock(mLock);
        return mChanged.wait_for(lock, std::chrono::seconds(5), [&] {
            for (const std::string& seen : mEntries) {
                if (seen == entry)
                    return true;
            }
            return false;
        });
    }

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    std::vector<std::string> mEntries;
};

inline std::string EscapedText(const char* text, size_t length)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (size_t i = 0; i < length; i++) {
        auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '\n': escaped += "\\n"; break;
            case '\r': escaped += "\\r"; break;
            case '\t': escaped += "\\t"; break;
            case '"': escaped += "\\\""; break;
            case '\\': escaped += "\\\\"; break;
            default:
                if (c < 0x20) {
                    escaped += "\\x";
                    escaped += kHex[c >> 4];
                    escaped += kHex[c & 15];
                } else {
                    escaped += char(c);
                }
                break;
        }
    }
    return escaped;
}

class RecordingBuilder : public BuilderInterface {
public:
    explicit RecordingBuilder(std::shared_ptr<BuilderLog> log) : mLog(std::move(log)) {}

    // Called after each tag has been written down.
    std::function<void(int16 code)> onTag;

    void AddTag(int16 code, Tag** attributes) override
    {
        std::string entry = code < 0 ? "</" : "<";
        entry += TagName(code);
        for (Tag* tag = attributes ? *attributes : nullptr; tag; tag = tag->Next())
            entry += " " + Attribute(*tag);
        mLog->Add(entry + ">");
        if (onTag)
            onTag(code);
    }

    void AddText(const char* utf8, int32 length) override
    {
        mLog->Add("\"" + EscapedText(utf8, size_t(length)) + "\"");
    }

    void SetEncoding(uint32 encoding) override { mLog->Add("{encoding " + std::to_string(encoding) + "}"); }

    void SetTagStyle(const Style& style, StyleChange change) override
    {
        if (change == StyleChange::Close) {
            mLog->Add("{style-}");
            return;
        }
        std::string entry = "{style+";
        if (style.fixed)
            entry += " fixed";
        if (style.preformatted)
            entry += " pre";
        if (style.bold)
            entry += " bold";
        if (style.size)
            entry += " size" + std::to_string(style.size);
        mLog->Add(entry + "}");
    }

    void Finalize() override { mLog->Add("{finalize}"); }

private:
    static std::string Attribute(const Tag& tag)
    {
        if (tag.Code() == 0)
            return "?";
        std::string text = AttributeName(uint32(tag.Code()));
        if (!tag.IsNumeric())
            return text + "=\"" + EscapedText(tag.String(), strlen(tag.String())) + "\"";
        return text + "=" + std::to_string(tag.Value()) + (tag.IsRelative() ? "%" : "");
    }

    std::shared_ptr<BuilderLog> mLog;
};
