#pragma once
// A clipboard: named data shared by everything in the process that opens a clipboard of the
// same name. Lock it, read or change Data(), then Commit to publish the change (or Unlock to
// drop it). Text goes in as "text/plain" data of type 'MIME'.
//
// The clipboard named "system" is the user's clipboard. When a display that has one of its
// own installs a SystemClipboard, text committed here reaches it, and text copied in other
// programs shows up here at the next Lock.

#include <memory>
#include <string>

#include "zel/app/ZMessage.h"
#include "zel/support/Errors.h"

inline constexpr type_code Z_MIME_TYPE = ZFourCC("MIME");
inline constexpr char kClipboardTextType[] = "text/plain";

// The display's own clipboard, for the "system" clipboard to mirror its text to.
class SystemClipboard {
public:
    virtual ~SystemClipboard() = default;
    virtual void PutText(const std::string& text) = 0;
    // False when the display holds no text.
    virtual bool GetText(std::string* text) = 0;
};

class ZClipboard {
public:
    explicit ZClipboard(const char* name);
    ~ZClipboard();
    ZClipboard(const ZClipboard&) = delete;
    ZClipboard& operator=(const ZClipboard&) = delete;

    const char* Name() const { return mName.c_str(); }

    // Nesting; Data() is valid while locked.
    bool Lock();
    void Unlock();
    bool IsLocked() const;

    // The data, for reading and changing; null unless locked.
    ZMessage* Data() const;
    status_t Clear();
    // Publishes the changed data to every clipboard of the same name.
    status_t Commit();
    // Drops uncommitted changes.
    status_t Revert();
    // Counts the commits to the clipboard of this name.
    uint32 CountCommits() const;

    // Installs the display's clipboard (not owned; null removes it).
    static void SetSystemClipboard(SystemClipboard* system);

    // Helpers for the common case: the "text/plain" data as a string (empty when none), and
    // replacing all the data with one text.
    static std::string TextOf(const ZMessage& data);
    static void SetText(ZMessage* data, const char* text, int32 length);

private:
    struct Shared;
    static std::shared_ptr<Shared> SharedNamed(const std::string& name);

    std::string mName;
    std::shared_ptr<Shared> mShared;
    std::unique_ptr<ZMessage> mWorking;
    int32 mLockCount = 0;
};

// The user's clipboard.
extern ZClipboard* z_clipboard;
