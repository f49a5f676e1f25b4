// Any text as a page's script, run in a window without a screen with the whole browser
// object model: scripts may fail, run away (a short budget stops them) or write markup into
// the page, but never crash the program or leave it locked.
//
// Input: the script text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "document/BrowserWindow.h"
#include "document/Document.h"
#include "document/ScriptBinding.h"
#include "layout/TextDrawPort.h"
#include "script/BrowserBinding.h"
#include "script/BrowserTimeout.h"

namespace {

void Install()
{
    InstallBrowserBinding("Kiravo fuzz", "0.0", nullptr);
    ScriptBinding binding = GetScriptBinding();
    binding.cpuBudget = 20'000;
    binding.printError = [](jseContext, const char*) {};
    InstallScriptBinding(binding);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool installed = (Install(), true);
    (void)installed;
    std::string text(reinterpret_cast<const char*>(data), size);
    jseEngineRecord* engine = jseInitializeEngine();
    BrowserWindow window;
    Document* document = Document::CreateFromResource(nullptr, nullptr, new TextDrawPort, false, 14, false, nullptr,
        nullptr, nullptr, 0, nullptr, &window, engine);
    if (document->Lock()) {
        document->AddScript(text.c_str(), -1);
        document->ScriptClose();
        document->Unlock();
    }
    ReleaseWindowDocument(&window);
    document->Dereference();
    WaitForWindowTimeouts(&window, 1'000'000);
    jseTerminateEngine(engine);
    return 0;
}
