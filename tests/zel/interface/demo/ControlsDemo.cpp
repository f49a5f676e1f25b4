// A window of controls: a button, a check box, radio buttons, a text field, a list and a menu
// field.
//
//   kiravo_controls_demo                  runs until the window is closed
//   kiravo_controls_demo --snapshot FILE  uses every control itself as a user would, checks
//                                         what they hold, writes what the display shows to
//                                         FILE (PNG) and quits; exit status 0 on success

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DemoMain.h"
#include "zel/app/ZApplication.h"
#include "zel/app/ZMessage.h"
#include "zel/interface/Button.h"
#include "zel/interface/CheckBox.h"
#include "zel/interface/DisplayTest.h"
#include "zel/interface/ListView.h"
#include "zel/interface/MenuField.h"
#include "zel/interface/PopUpMenu.h"
#include "zel/interface/RadioButton.h"
#include "zel/interface/ScrollView.h"
#include "zel/interface/TextControl.h"
#include "zel/interface/Window.h"

namespace {

// Edges are inclusive, so the window is 280 x 200 pixels. The control frames below are relative to
// its top left corner, not to the screen.
constexpr ZRect kWindowFrame(100, 100, 379, 299);

class ControlsWindow : public ZWindow {
public:
    ControlsWindow()
        : ZWindow(kWindowFrame, "Kiravo controls demo", Z_TITLED_WINDOW, Z_NOT_RESIZABLE | Z_WILL_ACCEPT_FIRST_CLICK)
    {
        // Fills the whole window with grey and is the parent of the controls, so their frames are
        // in its coordinates, which here equal the window's.
        ZView* back = new ZView(Bounds(), "back", Z_FOLLOW_ALL, Z_WILL_DRAW);
        back->SetViewColor(216, 216, 216);
        AddChild(back);
        mCheck = new ZCheckBox(ZRect(10, 10, 130, 29), "check", "Remember", new ZMessage('chek'));
        mFirst = new ZRadioButton(ZRect(10, 35, 130, 54), "first", "Portrait", new ZMessage('radi'));
        mSecond = new ZRadioButton(ZRect(10, 60, 130, 79), "second", "Landscape", new ZMessage('radi'));
        mName = new ZTextControl(ZRect(140, 10, 270, 34), "name", "Name", "", nullptr);
        ZPopUpMenu* menu = new ZPopUpMenu("Encoding");
        for (const char* label : {"Western", "Unicode", "Japanese"})
            menu->AddItem(new ZMenuItem(label, new ZMessage('encd')));
        // Gives the menu a marked item from the start. The snapshot run later chooses index 1, so
        // the mark has to move from Western to Unicode.
        menu->ItemAt(0)->SetMarked(true);
        mField = new ZMenuField(ZRect(140, 45, 270, 67), "field", "Set", menu);
        mList = new ZListView(ZRect(12, 92, 120, 160), "list");
        for (const char* text : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"}) {
            // The window owns the items through mItems, and the list is given only plain pointers
            // to them.
            mItems.push_back(std::make_unique<ZStringItem>(text));
            mList->AddItem(mItems.back().get());
        }
        mOk = new ZButton(ZRect(190, 160, 269, 189), "ok", "OK", new ZMessage('okay'));
        for (ZView* view : std::vector<ZView*>{mCheck, mFirst, mSecond, mName, mField})
            back->AddChild(view);
        // The list is left out of the loop above because it goes in as the target of the scroll
        // view.
        back->AddChild(new ZScrollView("scroll", mList, Z_FOLLOW_LEFT_TOP, 0, false, true, Z_FANCY_BORDER));
        back->AddChild(mOk);
        mOk->MakeDefault(true);
        // The run starts with Portrait on, so the expected "radio 0/1" proves both that Landscape
        // was set and that Portrait was cleared.
        mFirst->SetValue(Z_CONTROL_ON);
    }

    // Members are destroyed before the ZWindow base. Without emptying the list here, it would
    // still point to items that mItems has already deleted when the base class takes the views
    // down.
    ~ControlsWindow() override { mList->MakeEmpty(); }

    // Closing the window also asks the application to quit, which is what ends a run without a
    // snapshot.
    bool QuitRequested() override
    {
        ZApplication::Current()->PostMessage(Z_QUIT_REQUESTED);
        return true;
    }

    // What the controls hold, for the snapshot's checks.
    std::string State()
    {
        ZMenuItem* marked = mField->Menu()->FindMarked();
        char text[256];
        snprintf(text, sizeof(text), "check %d radio %d/%d name %s list %d menu %s", int(mCheck->Value()),
                 int(mFirst->Value()), int(mSecond->Value()), mName->Text(), int(mList->CurrentSelection()),
                 marked != nullptr ? marked->Label() : "-");
        return text;
    }

    // Answers window coordinates, whatever view the control is nested in, because the simulated
    // clicks are given in them. An unknown name yields a default rectangle. Call it with the
    // window locked.
    ZRect FrameOf(const char* name)
    {
        ZView* view = FindView(name);
        return view != nullptr ? view->ConvertToWindow(view->Bounds()) : ZRect();
    }

    ZCheckBox* mCheck;
    ZRadioButton* mFirst;
    ZRadioButton* mSecond;
    ZTextControl* mName;
    ZMenuField* mField;
    ZListView* mList;
    ZButton* mOk;
    std::vector<std::unique_ptr<ZStringItem>> mItems;
};

ZPoint Inside(ZRect frame, float dx, float dy)
{
    return ZPoint(frame.left + dx, frame.top + dy);
}

// Takes the lock only while copying the state into a string, so the window can handle its events
// between two polls.
std::string StateOf(ControlsWindow* window)
{
    window->Lock();
    std::string state = window->State();
    window->Unlock();
    return state;
}

// Uses the controls as a user would, then records the display.
int RunSnapshot(ControlsWindow* window, const std::string& path)
{
    // Each step that can fail has its own status from 10 to 14, so the exit status tells how far
    // the run came.
    if (DisplayTest::WaitUntilIdle(window) != Z_OK)
        return 10;
    window->Lock();
    ZRect check = window->FrameOf("check"), second = window->FrameOf("second"), name = window->FrameOf("name");
    ZRect list = window->FrameOf("list"), field = window->FrameOf("field");
    // The lock must be released before the clicks, since the window needs it to handle them.
    window->Unlock();
    DisplayTest::Click(window, Inside(check, 5, 10));
    DisplayTest::Click(window, Inside(second, 5, 10));
    // Offset 100 in the 131 pixel wide control aims right of the "Name" label, at the text, so
    // that the keys typed next go there.
    DisplayTest::Click(window, Inside(name, 100, 12));
    for (const char* key : {"K", "i", "r", "a", "v", "o"})
        DisplayTest::TypeKey(window, key);
    DisplayTest::Click(window, Inside(list, 20, 20));  // the second row; the list takes the focus
    // Opens the menu from which ChooseMenuItem then picks index 1, Unicode.
    DisplayTest::Click(window, Inside(field, 100, 10));
    if (DisplayTest::ChooseMenuItem(1) != Z_OK)
        return 11;
    const std::string expected = "check 1 radio 0/1 name Kiravo list 1 menu Unicode";
    // The window may go idle before the last change has reached a control, so the state is polled,
    // up to 200 rounds, instead of being checked once.
    for (int rounds = 0; rounds < 200 && StateOf(window) != expected; rounds++)
        DisplayTest::WaitUntilIdle(window);
    if (StateOf(window) != expected) {
        fprintf(stderr, "controls hold \"%s\"\n", StateOf(window).c_str());
        return 12;
    }
    // The controls may hold the right values before they are redrawn; waiting again lets the
    // picture catch up with them.
    if (DisplayTest::WaitUntilIdle(window) != Z_OK)
        return 13;
    return DisplayTest::WritePNG(window, path.c_str()) == Z_OK ? 0 : 14;
}

}  // namespace

int main(int argc, char** argv)
{
    return RunDemo(argc, argv, "application/x-vnd.Kiravo-controls-demo", [] { return new ControlsWindow; },
                   [](ZWindow* window, const std::string& path) {
                       // The cast holds because the factory passed just before makes only
                       // ControlsWindow objects.
                       return RunSnapshot(static_cast<ControlsWindow*>(window), path);
                   });
}
