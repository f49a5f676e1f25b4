#pragma once
// Pages with scripts for tests: the binding installed with recording dialogs and error
// printer, pages rendered through the text road with scripts on, and a document without a
// parser in a window without a view (or with a fake view) to run script text in.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/BrowserWindow.h"
#include "document/Document.h"
#include "kits/scriptease/ScriptEase.h"
#include "script/ScriptView.h"

// What the dialogs and the error printer saw, and the answers the dialogs give.
struct ScriptRecord {
    std::vector<std::string> dialogs;   // "alert:TEXT", "confirm:TEXT", "prompt:TEXT/DEFAULT"
    std::vector<std::string> errors;
    std::vector<bool> answers;          // confirm and prompt: true for "OK"; default button when empty
    std::vector<std::string> promptTexts;  // what the user types; untouched field when empty
};
ScriptRecord& Recorded();

// Installs the binding (with the given CPU budget), the recording host and the document
// services; uninstalls them at the end.
class ScriptEnvironment {
public:
    explicit ScriptEnvironment(bigtime_t cpuBudget = 300'000);
    ~ScriptEnvironment();
};

// The text rendering of the page with scripts on, and as the ordinary text road renders it.
std::string RenderWithScripts(const std::string& html);
std::string RenderWithoutScripts(const std::string& html);

// A view that records what scripts ask of it.
class FakeView : public ScriptView {
public:
    Document* AcquireCurrentDocument() override;
    bool HasCurrentDocument() override { return current != nullptr; }
    ZString URL() override { return ZString(url.c_str()); }
    ZString Referrer() override { return ZString("http://referrer.test/"); }
    int64 LastModified() override { return 0; }
    BrowserWindow* ParentWindow() override { return parent; }
    BrowserWindow* TopWindow() override { return top; }
    BrowserWindow* OpenerWindow() override { return nullptr; }
    std::vector<Frame> Frames() override { return frames; }
    ZString Name() override { return ZString("main"); }
    ZString DefaultStatus() override { return ZString(defaultStatus.c_str()); }
    void SetDefaultStatus(const char* text) override { defaultStatus = text; }
    ZString Status() override { return ZString(status.c_str()); }
    void SetStatus(const char* text) override { status = text; }
    void GoToURL(const char* target) override { visited.push_back(target); }
    BrowserWindow* OpenWindow(const char* target) override
    {
        opened.push_back(target);
        return nullptr;
    }
    void CloseWindow() override { actions.push_back("close"); }
    void Blur() override { actions.push_back("blur"); }
    void Focus() override { actions.push_back("focus"); }
    void ScrollTo(float x, float y) override;
    void MoveWindowBy(float dx, float dy) override;
    void Reload() override { actions.push_back("reload"); }
    int32 HistoryLength() override { return int32(history.size()); }
    ZString HistoryItem(int32 index) override { return ZString(history.at(size_t(index)).c_str()); }
    void HistoryGo(int32 steps) override { actions.push_back("go " + std::to_string(steps)); }
    void SubmitForm(const char* target, const char* post, const char* frame) override
    {
        submitted.push_back(std::string(target) + " | " + (post ? post : "(get)") + " | " + frame);
    }

    Document* current = nullptr;
    std::string url = "http://example.test/dir/page.html";
    BrowserWindow* parent = nullptr;
    BrowserWindow* top = nullptr;
    std::vector<Frame> frames;
    std::string defaultStatus;
    std::string status;
    std::vector<std::string> visited;
    std::vector<std::string> opened;
    std::vector<std::string> actions;
    std::vector<std::string> history;
    std::vector<std::string> submitted;  // "url | body | target"
};

// A document without a parser whose scripts run in a window record (with or without a
// view); Run runs SCRIPT text as the builder would, Eval answers a value as text.
class ScriptPage {
public:
    explicit ScriptPage(ScriptView* view = nullptr);
    ~ScriptPage();

    void Run(const std::string& text);
    std::string Eval(const std::string& expression);

    Document* document = nullptr;
    BrowserWindow window;

private:
    jseEngineRecord* mEngine;
};
