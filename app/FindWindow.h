#pragma once
// The find window: a small floating window holding one FindPanel. At most one exists. It
// remembers where it was and the text last searched for across openings, and Find Again
// searches with that text even when the window is closed.
//
// Threads: the window runs on its own thread and browser windows call in from theirs. The
// remembered text, frame and the messenger to the open window are kept under one mutex;
// browser windows reach the find window only by posting to it, and the find window reaches
// a browser window only by posting through a messenger, so neither ever locks the other.

#include "zel/app/ZMessenger.h"
#include "zel/interface/Window.h"
#include "zel/support/ZString.h"

class FindPanel;

class FindWindow : public ZWindow {
public:
    static constexpr ZRect kFirstFrame = ZRect(100, 300, 300, 364);

    ~FindWindow() override;
    void MessageReceived(ZMessage* message) override;

    // Brings the open find window to the front, or opens one (`window` is not used).
    static void Find(ZWindow* window);
    // With a find window open, it searches again with its text; without one, the last text
    // is searched for in `window`, and with no text yet the find window opens.
    static void FindAgain(ZWindow* window);
    // Posts 'find' {"findthis"} to a browser window, whose own thread picks the document
    // view: `window` when the calling thread holds it (its own thread), else the most
    // recently activated browser window; nothing when there is none.
    static void DoFind(ZWindow* window, const char* text);

    // The remembered values; the text is set from the field when the window goes.
    static ZString LastFindString();
    static ZRect LastPosition();
    // A messenger to the open find window; invalid when there is none.
    static ZMessenger Current();

    FindPanel* Panel() const { return mPanel; }

private:
    static constexpr uint32 kActivateMessage = 'fwac';

    FindWindow(ZRect frame, const char* text);

    FindPanel* mPanel;
};
