/*
 * Builds a window that lists one folder and lets the user pick files to open or a name to save
 * under. The buttons and the list send private codes to the window, whose MessageReceived turns
 * them into entering a folder, choosing or cancelling; the outcome goes to the target messenger as
 * a message. ZFilePanel is the outer handle: its setters take the window's lock before they change
 * the window's fields, because the window's own thread works on the same ones.
 */
#include "zel/interface/FilePanel.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "zel/app/ZMessage.h"
#include "zel/interface/Alert.h"
#include "zel/interface/Button.h"
#include "zel/interface/ListView.h"
#include "zel/interface/Screen.h"
#include "zel/interface/ScrollView.h"
#include "zel/interface/StringView.h"
#include "zel/interface/TextControl.h"
#include "zel/interface/Window.h"
#include "zel/storage/ZEntry.h"
#include "zel/storage/ZPath.h"

namespace {

constexpr uint32 kChoose = '_FPD';
constexpr uint32 kCancelled = '_FPC';
constexpr uint32 kInvoked = '_FPI';

// Holds a window's lock for a scope.
class WindowLock {
public:
    explicit WindowLock(ZWindow* window) : mWindow(window), mLocked(window->Lock()) {}
    ~WindowLock()
    {
        // A failed Lock leaves nothing to release, so only a lock that was gained is given back.
        if (mLocked)
            mWindow->Unlock();
    }

private:
    ZWindow* mWindow;
    bool mLocked;
};

struct Entry {
    // The bare name, without the "/" that the list shows after folders, so that PathOf can join it
    // as it is.
    std::string name;
    bool isFolder;
};

// A folder that can't be opened sets the error code instead of throwing and gives no entries, so
// its list then holds just "..".
std::vector<Entry> ListFolder(const std::string& folder)
{
    std::vector<Entry> entries;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        entries.push_back({name, entry.is_directory(error)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // Folders come before files, and within each group names compare by byte value: folder
        // "src" precedes file "a", and file "Z" precedes file "a".
        return a.isFolder != b.isFolder ? a.isFolder : a.name < b.name;
    });
    // Added after the sort so that it stays on top; the root has no parent to go up to.
    if (folder != "/")
        entries.insert(entries.begin(), {"..", true});
    return entries;
}

// Refuses the names that would make PathOf lead anywhere but to an entry directly inside the shown
// folder.
bool IsAcceptableName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::string HomeFolder()
{
    const char* home = getenv("HOME");
    return home != nullptr ? home : "/";
}

}  // namespace

class ZFilePanel::PanelWindow : public ZWindow {
public:
    PanelWindow(file_panel_mode mode, bool multiple)
        : ZWindow(Placed(), mode == Z_OPEN_PANEL ? "Open" : "Save", Z_TITLED_WINDOW, Z_NOT_ZOOMABLE), mMode(mode)
    {
        ZRect bounds = Bounds();
        ZView* back = new ZView(bounds, "_back_", Z_FOLLOW_ALL, Z_WILL_DRAW);
        back->SetViewColor(ui_color(Z_PANEL_BACKGROUND_COLOR));
        AddChild(back);
        mFolderLabel = new ZStringView(ZRect(10, 8, bounds.right - 10, 26), "folder", "", Z_FOLLOW_LEFT_RIGHT);
        back->AddChild(mFolderLabel);
        // A save panel gives up 30 more at the bottom for the name field. With the bounds' bottom
        // at 319, the list ends at 237 in a save panel and 267 in an open one; the name field
        // takes 249 to 273 and the buttons start at 284.
        float listBottom = bounds.bottom - (mode == Z_SAVE_PANEL ? 80 : 50);
        mList = new ZListView(ZRect(12, 32, bounds.right - 12 - 14, listBottom - 2), "entries",
                              multiple && mode == Z_OPEN_PANEL ? Z_MULTIPLE_SELECTION_LIST : Z_SINGLE_SELECTION_LIST,
                              Z_FOLLOW_ALL);
        mList->SetInvocationMessage(new ZMessage(kInvoked));
        back->AddChild(new ZScrollView("scroll", mList, Z_FOLLOW_ALL, 0, false, true, Z_FANCY_BORDER));
        if (mode == Z_SAVE_PANEL) {
            mName = new ZTextControl(ZRect(10, listBottom + 10, bounds.right - 10, listBottom + 34), "name", "Name",
                                     "", nullptr, Z_FOLLOW_LEFT_RIGHT | Z_FOLLOW_BOTTOM);
            back->AddChild(mName);
        }
        mCancel = new ZButton(ZRect(bounds.right - 180, bounds.bottom - 35, bounds.right - 100, bounds.bottom - 10),
                              "cancel", "Cancel", new ZMessage(kCancelled), Z_FOLLOW_RIGHT | Z_FOLLOW_BOTTOM);
        mDefault = new ZButton(ZRect(bounds.right - 90, bounds.bottom - 35, bounds.right - 10, bounds.bottom - 10),
                               "default", mode == Z_OPEN_PANEL ? "Open" : "Save", new ZMessage(kChoose),
                               Z_FOLLOW_RIGHT | Z_FOLLOW_BOTTOM);
        back->AddChild(mCancel);
        back->AddChild(mDefault);
        mDefault->MakeDefault(true);
        // Comes last because it fills mList and mFolderLabel, which must exist by then.
        SetFolder(HomeFolder());
    }

    // Runs while mItems and the base window are still whole, so the list is not left pointing at
    // rows that mItems frees.
    ~PanelWindow() override { ClearItems(); }

    bool QuitRequested() override
    {
        // Closing the window only hides it: the panel owns it.
        Cancel();
        return false;
    }

    void MessageReceived(ZMessage* message) override
    {
        switch (message->what) {
        case kChoose: Choose(); break;
        case kCancelled: Cancel(); break;
        case kInvoked: Invoked(); break;
        default: ZWindow::MessageReceived(message);
        }
    }

    // Resolves ".." and symbolic links before storing the path, so going up from "/home/a" turns
    // "/home/a/.." into "/home" and the path does not grow with each step. If resolving fails, the
    // folder is kept as it was given.
    void SetFolder(const std::string& folder)
    {
        std::error_code error;
        std::filesystem::path canonical = std::filesystem::weakly_canonical(folder, error);
        mFolder = error ? folder : canonical.string();
        Refresh();
    }

    void Refresh()
    {
        ClearItems();
        mEntries = ListFolder(mFolder);
        for (const Entry& entry : mEntries) {
            mItems.push_back(std::make_unique<ZStringItem>((entry.name + (entry.isFolder ? "/" : "")).c_str()));
            mList->AddItem(mItems.back().get());
        }
        mFolderLabel->SetText(mFolder.c_str());
    }

    // Called after a choice was sent. With mHideWhenDone off the panel stays open for further
    // choices, whereas Cancel hides it regardless.
    void Done()
    {
        if (mHideWhenDone && !IsHidden())
            Hide();
    }

    file_panel_mode mMode;
    std::string mFolder;
    ZMessenger mTarget;
    // Owned template for the message to send; null means the default for the mode, which is picked
    // at the time of sending.
    std::unique_ptr<ZMessage> mMessage;
    bool mHideWhenDone = true;
    ZStringView* mFolderLabel;
    ZListView* mList;
    // Stays null in an open panel, so code that runs in both modes must check it.
    ZTextControl* mName = nullptr;
    ZButton* mCancel;
    ZButton* mDefault;

private:
    static ZRect Placed()
    {
        ZRect screen = ZScreen().Frame();
        // Centred across and a third of the spare height down, cut to whole pixels. For a screen
        // frame of width 1919 and height 1079, left is 749 (from 749.5) and top is 253.
        float left = float(int32((screen.Width() - 420) / 2));
        float top = float(int32((screen.Height() - 320) / 3));
        return ZRect(left, top, left + 419, top + 319);
    }

    // The list holds plain pointers to rows that mItems owns, so it must be emptied before they
    // are freed.
    void ClearItems()
    {
        mList->MakeEmpty();
        mItems.clear();
    }

    // The root already ends in a slash: "/" and "etc" give "/etc", while "/home" and "a" give
    // "/home/a".
    std::string PathOf(const std::string& name) const
    {
        return mFolder == "/" ? "/" + name : mFolder + "/" + name;
    }

    // Handles a double click on a row: a folder is entered, a file is chosen at once in an open
    // panel, and in a save panel its name is only copied to the name field, so nothing is sent
    // until Save.
    void Invoked()
    {
        int32 index = mList->CurrentSelection();
        if (index < 0)
            return;
        const Entry& entry = mEntries[size_t(index)];
        if (entry.isFolder)
            SetFolder(PathOf(entry.name));
        else if (mMode == Z_OPEN_PANEL)
            Choose();
        else
            mName->SetText(entry.name.c_str());
    }

    void Choose()
    {
        if (mMode == Z_OPEN_PANEL)
            ChooseFiles();
        else
            ChooseName();
    }

    // Sends one message with a ref for each selected file. Folders in a mixed selection are
    // skipped: two files and a folder give two refs. When no file is left, nothing is sent and the
    // panel stays open.
    void ChooseFiles()
    {
        // Works on a copy, so the refs of one choice do not pile up in the template used for the
        // next.
        ZMessage message(mMessage != nullptr ? *mMessage : ZMessage(Z_REFS_RECEIVED));
        int32 count = 0;
        // CurrentSelection(n) gives the row of the n-th selected item, and a negative value after
        // the last one ends the loop.
        for (int32 n = 0, index; (index = mList->CurrentSelection(n)) >= 0; n++) {
            const Entry& entry = mEntries[size_t(index)];
            entry_ref ref;
            if (entry.isFolder || ZEntry(PathOf(entry.name).c_str()).GetRef(&ref) != Z_OK)
                continue;
            message.AddRef("refs", ref);
            count++;
        }
        if (count == 0) {
            // Open on a folder enters it, as a double click does.
            int32 index = mList->CurrentSelection();
            if (index >= 0 && mEntries[size_t(index)].isFolder)
                SetFolder(PathOf(mEntries[size_t(index)].name));
            return;
        }
        mTarget.SendMessage(&message, static_cast<ZHandler*>(nullptr), 0);
        Done();
    }

    // The panel writes no file itself: it sends the folder and the name, and saving is left to the
    // receiver. An unacceptable name is ignored and the panel stays open.
    void ChooseName()
    {
        std::string name = mName->Text();
        if (!IsAcceptableName(name))
            return;
        std::string path = PathOf(name);
        struct stat st;
        // lstat looks at a symbolic link itself, so a link whose target is gone still counts as
        // existing and is asked about.
        if (lstat(path.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) {
                SetFolder(path);
                mName->SetText("");
                return;
            }
            std::string text = "\"" + name + "\" already exists. Do you want to replace it?";
            // Go returns the index of the pressed button: 0 is Cancel and 1 is Replace, so
            // anything but 1 leaves the panel as it was.
            if ((new ZAlert("", text.c_str(), "Cancel", "Replace", nullptr, Z_WIDTH_AS_USUAL, Z_WARNING_ALERT))->Go() != 1)
                return;
        }
        entry_ref directory;
        if (ZEntry(mFolder.c_str()).GetRef(&directory) != Z_OK)
            return;
        ZMessage message(mMessage != nullptr ? *mMessage : ZMessage(Z_SAVE_REQUESTED));
        message.AddRef("directory", directory);
        message.AddString("name", name.c_str());
        mTarget.SendMessage(&message, static_cast<ZHandler*>(nullptr), 0);
        Done();
    }

    // Reached from the Cancel button and from closing the window. "old_what" names the message
    // that would have been sent: the code of mMessage if one is set, else the default for the
    // mode.
    void Cancel()
    {
        ZMessage cancel(Z_CANCEL);
        cancel.AddInt32("old_what", int32(mMessage != nullptr ? mMessage->what
                                                             : (mMode == Z_OPEN_PANEL ? uint32(Z_REFS_RECEIVED) : uint32(Z_SAVE_REQUESTED))));
        if (mTarget.IsValid())
            mTarget.SendMessage(&cancel, static_cast<ZHandler*>(nullptr), 0);
        if (!IsHidden())
            Hide();
    }

    // Row n of the list shows mEntries[n]. Refresh rebuilds both in the same order, and the
    // selection code relies on it when it uses a row index here.
    std::vector<Entry> mEntries;
    std::vector<std::unique_ptr<ZStringItem>> mItems;
};

// Takes ownership of the message, but copies the target, so the caller keeps its own messenger.
ZFilePanel::ZFilePanel(file_panel_mode mode, ZMessenger* target, const entry_ref* directory, uint32,
                       bool allowMultipleSelection, ZMessage* message, void*, bool, bool hideWhenDone)
    : mMode(mode), mWindow(new PanelWindow(mode, allowMultipleSelection))
{
    if (target != nullptr)
        mWindow->mTarget = *target;
    mWindow->mMessage.reset(message);
    mWindow->mHideWhenDone = hideWhenDone;
    if (directory != nullptr)
        SetPanelDirectory(directory);
    // Shown and hidden from here on, so that the window's thread runs once.
    mWindow->Hide();
    mWindow->Show();
}

// No Unlock follows Quit, and mWindow is not touched again after it.
ZFilePanel::~ZFilePanel()
{
    if (mWindow->Lock())
        mWindow->Quit();
}

// Show and Hide act only on a change of state, so repeated calls do not stack up; showing a
// visible panel still activates it.
void ZFilePanel::Show()
{
    if (mWindow->Lock()) {
        if (mWindow->IsHidden())
            mWindow->Show();
        mWindow->Activate(true);
        mWindow->Unlock();
    }
}

void ZFilePanel::Hide()
{
    if (mWindow->Lock()) {
        if (!mWindow->IsHidden())
            mWindow->Hide();
        mWindow->Unlock();
    }
}

bool ZFilePanel::IsShowing() const
{
    return !mWindow->IsHidden();
}

ZWindow* ZFilePanel::Window() const
{
    return mWindow;
}

void ZFilePanel::SetTarget(ZMessenger target)
{
    WindowLock hold(mWindow);
    mWindow->mTarget = target;
}

// Frees the message set before, so the caller must not keep using either one.
void ZFilePanel::SetMessage(ZMessage* message)
{
    WindowLock hold(mWindow);
    mWindow->mMessage.reset(message);
}

void ZFilePanel::SetPanelDirectory(const entry_ref* directory)
{
    if (directory == nullptr)
        return;
    ZPath path(directory);
    // A ref that gives no valid path leaves the shown folder unchanged.
    if (path.InitCheck() == Z_OK)
        SetPanelDirectory(path.Path());
}

void ZFilePanel::SetPanelDirectory(const char* path)
{
    if (path == nullptr)
        return;
    WindowLock hold(mWindow);
    mWindow->SetFolder(path);
}

void ZFilePanel::GetPanelDirectory(entry_ref* directory) const
{
    if (directory == nullptr)
        return;
    WindowLock hold(mWindow);
    ZEntry(mWindow->mFolder.c_str()).GetRef(directory);
}

void ZFilePanel::SetSaveText(const char* text)
{
    WindowLock hold(mWindow);
    // Only a save panel has the name field; in an open panel the text is ignored.
    if (mWindow->mName != nullptr)
        mWindow->mName->SetText(text);
}

void ZFilePanel::SetButtonLabel(file_panel_button button, const char* label)
{
    WindowLock hold(mWindow);
    (button == Z_CANCEL_BUTTON ? mWindow->mCancel : mWindow->mDefault)->SetLabel(label);
}

void ZFilePanel::SetHideWhenDone(bool hide)
{
    WindowLock hold(mWindow);
    mWindow->mHideWhenDone = hide;
}

void ZFilePanel::Refresh()
{
    WindowLock hold(mWindow);
    mWindow->Refresh();
}
