#pragma once
// A document filled by the builder from HTML tokenized on the test's own thread, with link,
// image and selection stand-ins installed, and its plain-text rendering.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/Document.h"
#include "document/DocumentBuilder.h"
#include "document/DocumentServices.h"
#include "html/Tokenizer.h"
#include "foundation/UResourceImp.h"
#include "layout/DocumentGlyph.h"
#include "layout/TextDrawPort.h"
#include "layout/TextGlyph.h"
#include "tests/layout/PageFakes.h"

// The end of a link.
class FakeAnchorEnd : public Glyph {
public:
    bool IsAnchorEnd() const override { return true; }
};

// Every glyph the stand-in factories made, for the test to look at.
struct MadeGlyphs {
    // These pointers are borrowed: nothing here deletes the glyphs, so they are for use while the
    // test's document lives.
    std::vector<FakeAnchor*> anchors;
    std::vector<FakeImage*> images;
    std::vector<std::string> scripts;
};

inline MadeGlyphs& Made()
{
    // One record for the whole process, because the factory lambdas capture nothing and need a
    // fixed place to write to. BuilderFixture::SetUp empties it so that indexes start at 0 in each
    // of its tests.
    static MadeGlyphs made;
    return made;
}

// The services with stand-ins for links, images and scripts, the given preferences and the
// texts of the searchable index.
inline DocumentServices FakeServices()
{
    DocumentServices services;
    services.searchableIndexText = "This is a searchable index";
    services.searchableKeywordsText = "Enter keywords: ";
    services.newAnchor = [](Document*) -> Glyph* {
        auto* anchor = new FakeAnchor;
        Made().anchors.push_back(anchor);
        return anchor;
    };
    services.newAnchorEnd = [](Document*) -> Glyph* { return new FakeAnchorEnd; };
    services.newImage = [](ConnectionManager*, bool, ZMessenger*, Document*) -> Glyph* {
        auto* image = new FakeImage;
        Made().images.push_back(image);
        return image;
    };
    services.executeScript = [](Document*, const char* text) { Made().scripts.push_back(text); };
    return services;
}

// The rows of a document's text rendering, 640 pixels wide unless told, without their "\r\n".
inline std::vector<std::string> RenderRows(Document* document, TextDrawPort* port, float width = 640)
{
    auto* output = new UResourceImp("file:///rows.txt", nullptr, nullptr, nullptr);
    // Holds a reference while the port writes to the resource; the matching RefCount(-1) comes
    // after the bytes have been copied into rows.
    output->RefCount(1);
    document->Lock();
    document->Layout(width);
    ZRect band(0, 0, width, 1440);
    document->Idle(&band);
    float height = document->GetHeight();
    // Draws in bands 1440 high. A height of 2000 gives 0 to 1440 and 1440 to 2000; a height of 0
    // still gives one band, 0 to 1, since the first pass is unconditional and a band is at least 1
    // high.
    for (float top = 0; top == 0 || top < height; top += 1440) {
        ZRect part(0, top, width, std::min(top + 1440, std::max(height, top + 1)));
        port->SetupBuffer(part);
        document->Draw(part, true);
        port->WriteBuffer(output);
    }
    document->Unlock();
    std::vector<std::string> rows;
    int32 length = output->GetLength();
    if (void* data = length > 0 ? output->GetData(0, length) : nullptr) {
        std::string text(static_cast<const char*>(data), size_t(length));
        output->ReleaseData(data, length);
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find("\r\n", start);
            rows.push_back(text.substr(start, end - start));
            start = end + 2;
        }
    }
    output->RefCount(-1);
    return rows;
}

class BuilderFixture : public testing::Test {
protected:
    void SetUp() override
    {
        Made() = MadeGlyphs();
        // Services() and MakePort() are virtual and are called from SetUp, not a constructor, so
        // that the overrides of derived fixtures take effect.
        InstallDocumentServices(Services());
        mPort = MakePort();
        mDocument = new Document(mPort);
        mDocument->SetBase("http://h.test/dir/page.html");
        mBuilder = std::make_unique<DocumentBuilder>(nullptr);
        mBuilder->SetDocument(mDocument, nullptr);
        mTokenizer = std::make_unique<Tokenizer>(mBuilder.get());
    }

    void TearDown() override
    {
        // Goes in reverse order of creation: the tokenizer points to the builder and the builder
        // to the document. The default services return only after the document has been released.
        mTokenizer.reset();
        mBuilder.reset();
        mDocument->Dereference();
        InstallDocumentServices(DocumentServices());
    }

    virtual DocumentServices Services() { return FakeServices(); }
    virtual TextDrawPort* MakePort() { return new TextDrawPort; }

    // Tokenizes the HTML into the builder; with Finish, also ends the document.
    enum class End { Open, Finish };
    // End::Open leaves the tokenizer and document ready for more, so a test can feed a page in
    // pieces and end it with Build("").
    void Build(const std::string& html, End end = End::Finish)
    {
        mTokenizer->Write(reinterpret_cast<const uint8*>(html.data()), int32(html.size()));
        if (end == End::Finish) {
            mTokenizer->Finish();
            mBuilder->Finalize();
        }
    }

    std::vector<std::string> Rows(float width = 640) { return RenderRows(mDocument, mPort, width); }

    // The root's children in order.
    std::vector<Glyph*> Children() const
    {
        std::vector<Glyph*> children;
        for (Glyph* glyph = mDocument->GetRootGlyph()->GetChildren(); glyph; glyph = glyph->NextSibling())
            children.push_back(glyph);
        return children;
    }

    // The text glyphs' texts in order.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (Glyph* glyph : Children()) {
            if (!glyph->IsText())
                continue;
            auto* text = static_cast<TextGlyph*>(glyph);
            texts.emplace_back(text->GetText(), size_t(text->GetTextCount()));
        }
        return texts;
    }

    // Gives the first text glyph that contains the wanted string anywhere in it, or nullptr. Only
    // direct children of the root are searched.
    TextGlyph* FindText(const std::string& wanted) const
    {
        for (Glyph* glyph : Children()) {
            auto* text = glyph->IsText() ? static_cast<TextGlyph*>(glyph) : nullptr;
            if (text && std::string(text->GetText(), size_t(text->GetTextCount())).find(wanted) != std::string::npos)
                return text;
        }
        return nullptr;
    }

    TextDrawPort* mPort = nullptr;
    Document* mDocument = nullptr;
    std::unique_ptr<DocumentBuilder> mBuilder;
    std::unique_ptr<Tokenizer> mTokenizer;
};
