#pragma once
// A file panel: a window for choosing files to open or a name to save under. It lists the
// entries of a folder (folders first, marked with a trailing "/", and ".." to go up); a
// double click on a folder enters it. An open panel sends its message (Z_REFS_RECEIVED
// unless given) with one "refs" entry_ref per chosen file; a save panel sends its message
// (Z_SAVE_REQUESTED unless given) with "directory" (the folder's entry_ref) and "name".
// Saving over an existing file asks first. Cancelling sends Z_CANCEL with "old_what".
// A name may not contain "/" and is never "." or "..".

#include <memory>
#include <string>

#include "zel/app/AppDefs.h"
#include "zel/app/ZMessenger.h"
#include "zel/support/EntryRef.h"

class ZMessage;
class ZWindow;

enum file_panel_mode : uint32 {
    Z_OPEN_PANEL = 0,
    Z_SAVE_PANEL = 1,
};

enum file_panel_button : uint32 {
    Z_CANCEL_BUTTON = 0,
    Z_DEFAULT_BUTTON = 1,
};

enum : uint32 {
    Z_SAVE_REQUESTED = '_SRQ',
    Z_CANCEL = '_CNC',
};

class ZFilePanel {
public:
    ZFilePanel(file_panel_mode mode = Z_OPEN_PANEL, ZMessenger* target = nullptr, const entry_ref* directory = nullptr,
               uint32 nodeFlavors = 0, bool allowMultipleSelection = true, ZMessage* message = nullptr,
               void* filter = nullptr, bool modal = false, bool hideWhenDone = true);
    ~ZFilePanel();
    ZFilePanel(const ZFilePanel&) = delete;
    ZFilePanel& operator=(const ZFilePanel&) = delete;

    void Show();
    void Hide();
    bool IsShowing() const;
    // The panel's window, to bring it to the front or to drive it in tests.
    ZWindow* Window() const;

    file_panel_mode PanelMode() const { return mMode; }
    void SetTarget(ZMessenger target);
    // Takes the message (null: the default for the mode).
    void SetMessage(ZMessage* message);
    void SetPanelDirectory(const entry_ref* directory);
    void SetPanelDirectory(const char* path);
    void GetPanelDirectory(entry_ref* directory) const;
    // The name proposed in a save panel.
    void SetSaveText(const char* text);
    void SetButtonLabel(file_panel_button button, const char* label);
    void SetHideWhenDone(bool hide);
    // Reads the folder again.
    void Refresh();

private:
    class PanelWindow;

    file_panel_mode mMode;
    PanelWindow* mWindow;
};
