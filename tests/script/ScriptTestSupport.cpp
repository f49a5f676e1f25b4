/*
 * Runs pages and loose script text without a real browser window and keeps what they did in one
 * shared record. A ScriptEnvironment has to exist first: it empties that record and installs the
 * hooks that write into it. The render functions then take HTML through a temporary file, its URL
 * and a resource to plain text, while ScriptPage feeds script straight into a document of its own.
 * Eval depends on the alert hook, because a value gets out of the engine only as a recorded
 * dialog.
 */
#include "tests/script/ScriptTestSupport.h"

#include "app/Strings.h"
#include "document/DocumentServices.h"
#include "document/GlyphFactories.h"
#include "document/SaveText.h"
#include "document/ScriptBinding.h"
#include "foundation/UResource.h"
#include "foundation/UResourceImp.h"
#include "foundation/URLEscape.h"
#include "layout/TextDrawPort.h"
#include "script/BrowserBinding.h"
#include "script/BrowserTimeout.h"
#include "script/ScriptHost.h"
#include "script/WindowlessScripts.h"
#include "tests/support/TempHome.h"
#include "zel/storage/ZEntry.h"

namespace {

// The row of nulls ends the table, which is handed over without a count. New types go before it.
const ScriptMimeRow kMimeRows[] = {
    {"text/html", "HTML document", "html htm"},
    {"image/gif", "GIF image", "gif"},
    {nullptr, nullptr, nullptr},
};

// Answers are used up from the front, one for each dialog. With none queued the caller's fallback
// decides, which is false for confirm and true for prompt.
bool NextAnswer(bool fallback)
{
    ScriptRecord& record = Recorded();
    if (record.answers.empty())
        return fallback;
    bool answer = record.answers.front();
    record.answers.erase(record.answers.begin());
    return answer;
}

}  // namespace

ScriptRecord& Recorded()
{
    static ScriptRecord record;
    return record;
}

ScriptEnvironment::ScriptEnvironment(bigtime_t cpuBudget)
{
    // The record outlives each test, so it is emptied here to keep one test's dialogs, errors and
    // unused answers out of the next.
    Recorded() = ScriptRecord();
    DocumentServices services;
    services.searchableIndexText = kSearchableIndexText;
    services.searchableKeywordsText = kSearchableKeywordsText;
    SetGlyphFactories(services);
    InstallDocumentServices(services);
    InstallBrowserBinding("Kiravo 0.1.0 \xC2\xA9 2026 The Kiravo authors", "0.1.0", kMimeRows);
    // Starting from the installed binding keeps its other fields, and only the budget and the
    // error printer are replaced.
    ScriptBinding binding = GetScriptBinding();
    binding.cpuBudget = cpuBudget;
    binding.printError = [](jseContext, const char* message) { Recorded().errors.push_back(message); };
    InstallScriptBinding(binding);
    ScriptHost host;
    host.alert = [](const char* message) { Recorded().dialogs.push_back(std::string("alert:") + message); };
    host.confirm = [](const char* message) {
        Recorded().dialogs.push_back(std::string("confirm:") + message);
        return NextAnswer(false);
    };
    host.prompt = [](const char* message, ZString* result) {
        // On entry the result holds the prompt's default text, so it is recorded before a queued
        // text overwrites it.
        Recorded().dialogs.push_back(std::string("prompt:") + message + "/" + result->String());
        if (!Recorded().promptTexts.empty()) {
            *result = Recorded().promptTexts.front().c_str();
            Recorded().promptTexts.erase(Recorded().promptTexts.begin());
        }
        return NextAnswer(true);
    };
    InstallScriptHost(host);
}

// Puts default-constructed values back in place of the recording hooks. The tests declare the
// environment before any page, so it is destroyed after them and the hooks last as long as the
// pages do.
ScriptEnvironment::~ScriptEnvironment()
{
    InstallScriptBinding(ScriptBinding());
    InstallScriptHost(ScriptHost());
    InstallDocumentServices(DocumentServices());
}

std::string RenderWithScripts(const std::string& html)
{
    TempDir folder;
    std::string path = folder.File("page.html");
    // The file's first bytes make it HTML, whatever the page starts with.
    if (!WriteTestFile(path, "<html>" + html))
        return "";
    ZEntry file(path.c_str(), ZTraverse::Yes);
    ZString url;
    ZString error;
    if (FileRefToURL(file, url) != Z_OK)
        return "";
    UResourceImp* resource = GetUResource(nullptr, url, error, ForceCache::No, nullptr, nullptr, nullptr);
    if (!resource)
        return "";
    WindowlessScripts window;
    UResourceImp* text = SaveHTMLAsText(resource, 14, kSaveTextTimeout, window.Scripts());
    resource->RefCount(-1);
    if (!text)
        return "";
    std::string result;
    int32 length = text->GetLength();
    if (void* data = length > 0 ? text->GetData(0, length) : nullptr) {
        result.assign(static_cast<const char*>(data), size_t(length));
        text->ReleaseData(data, length);
    }
    text->RefCount(-1);
    // Carriage returns are dropped so that expected text can be written with "\n" alone.
    std::string lines;
    for (size_t i = 0; i < result.size(); i++) {
        if (result[i] != '\r')
            lines += result[i];
    }
    return lines;
}

// Adds a reference for the caller, who has to release it. Null when no page has set a document.
Document* FakeView::AcquireCurrentDocument()
{
    if (current)
        current->Reference();
    return current;
}

void FakeView::ScrollTo(float x, float y)
{
    actions.push_back("scroll " + std::to_string(int(x)) + "," + std::to_string(int(y)));
}

void FakeView::MoveWindowBy(float dx, float dy)
{
    actions.push_back("move " + std::to_string(int(dx)) + "," + std::to_string(int(dy)));
}

ScriptPage::ScriptPage(ScriptView* view) : mEngine(jseInitializeEngine())
{
    // The view is set before the document is created with this window. The view learns of the
    // document only afterwards, once there is one, and a null or different kind of view is passed
    // over by the cast.
    window.view = view;
    document = Document::CreateFromResource(nullptr, nullptr, new TextDrawPort, false, 14, false, nullptr, nullptr,
        nullptr, 0, nullptr, &window, mEngine);
    if (auto* fake = dynamic_cast<FakeView*>(view))
        fake->current = document;
}

// The order matters. The view stops handing out the document first, then the window and this
// object let go of it, and the window's timeouts are waited for. The engine ends last because the
// document was created with it.
ScriptPage::~ScriptPage()
{
    if (auto* fake = dynamic_cast<FakeView*>(window.view))
        fake->current = nullptr;
    ReleaseWindowDocument(&window);
    document->Dereference();
    WaitForWindowTimeouts(&window, 5'000'000);
    jseTerminateEngine(mEngine);
}

// If the lock isn't granted the text is skipped without an error, which Eval then answers as "(no
// value)".
void ScriptPage::Run(const std::string& text)
{
    if (!document->LockDocAndWindow())
        return;
    document->AddScript(text.c_str(), -1);
    document->UnlockDocAndWindow();
}

// Wraps the expression in an alert and takes the text back from the record: "1 + 1" adds
// "alert:2", which returns "2". If the expression throws, no dialog is added and the answer is
// "(no value)". The alert is removed again, so tests that look at dialogs don't see it.
std::string ScriptPage::Eval(const std::string& expression)
{
    size_t before = Recorded().dialogs.size();
    Run("alert(String(" + expression + "))");
    if (Recorded().dialogs.size() <= before || Recorded().dialogs.back().rfind("alert:", 0) != 0)
        return "(no value)";
    std::string value = Recorded().dialogs.back().substr(strlen("alert:"));
    Recorded().dialogs.pop_back();
    return value;
}

std::string RenderWithoutScripts(const std::string& html)
{
    TempDir folder;
    std::string path = folder.File("page.html");
    WriteTestFile(path, "<html>" + html);
    ZEntry file(path.c_str(), ZTraverse::Yes);
    ZString url;
    ZString error;
    FileRefToURL(file, url);
    UResourceImp* resource = GetUResource(nullptr, url, error, ForceCache::No, nullptr, nullptr, nullptr);
    if (!resource)
        return "";
    // Called without a window's scripts, which is what leaves scripts and onLoad out of this
    // rendering.
    UResourceImp* text = SaveHTMLAsText(resource, 14);
    resource->RefCount(-1);
    std::string result;
    int32 length = text ? text->GetLength() : 0;
    if (void* data = length > 0 ? text->GetData(0, length) : nullptr) {
        for (int32 i = 0; i < length; i++) {
            if (static_cast<const char*>(data)[i] != '\r')
                result += static_cast<const char*>(data)[i];
        }
        // The data goes back with the length it was asked for, and before the reference to its
        // resource is dropped.
        text->ReleaseData(data, length);
    }
    if (text)
        text->RefCount(-1);
    return result;
}
