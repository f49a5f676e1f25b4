/*
 * Gives the rest of the program its shared switches and small services. Alerts go through a
 * replaceable hook, and to standard error when there is none. New frames are placed by comparing
 * them with the open windows and the screen. ReadVersionStrings fills the three version strings
 * from the running executable, and it must run before their getters return anything but "". Named
 * resources come from the same executable, as copies.
 */
#include "app/KVApp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "app/Strings.h"
#include "zel/app/ZApplication.h"
#include "zel/interface/Alert.h"
#include "zel/interface/Screen.h"
#include "zel/interface/Window.h"
#include "zel/interface/WindowRoster.h"
#include "zel/storage/ZAppFileInfo.h"
#include "zel/storage/ZFile.h"
#include "zel/storage/ZResources.h"

std::atomic<bool> gEZDebug{false};
std::atomic<bool> gDumpData{false};
ConnectionManager* gConnectionMgr = nullptr;

namespace {

std::atomic<SimpleAlertHook> sAlertHook{nullptr};
std::mutex sVersionLock;
ZString sShortVersion;
ZString sLongVersion;
ZString sVersionNumber;

// The application's own file, source of its version and resources.
constexpr char kOwnImage[] = "/proc/self/exe";
constexpr float kCascadeStep = 25;
constexpr float kCascadeRestart = 50;
constexpr float kScreenMargin = 8;
// Each wrap of the cascade moves further right, so a screen full of windows cannot make the
// walk go round for ever.
constexpr int32 kMaxCascadeWraps = 64;

// Only an exact match of the left and top edges counts; a window that merely overlaps the frame
// does not.
bool WindowAtCorner(const ZRect& frame)
{
    WindowRoster& roster = WindowRoster::Get();
    for (int32 i = 0; i < roster.Count(); i++) {
        ZWindow* window = roster.At(i);
        if (!window)
            continue;
        ZRect other = window->Frame();
        if (other.left == frame.left && other.top == frame.top)
            return true;
    }
    return false;
}

}  // namespace

void SetSimpleAlertHook(SimpleAlertHook hook)
{
    sAlertHook = hook;
}

SimpleAlertHook GetSimpleAlertHook()
{
    return sAlertHook.load();
}

void ShowSimpleAlertWindow(const char* text)
{
    auto* alert = new ZAlert(kApplicationName, text ? text : "", kOKButtonTitle);
    // The application's thread drives the display, so it cannot wait for the answer.
    ZApplication* application = ZApplication::Current();
    if (application && application->Thread() == find_thread(nullptr))
        alert->Go(nullptr);
    else
        alert->Go();
}

void SimpleAlert(const char* text)
{
    if (gEZDebug)
        return;
    // The hook is loaded once into a local, so a change by another thread between the test and the
    // call cannot lead to a null call.
    if (SimpleAlertHook hook = sAlertHook.load()) {
        hook(text);
        return;
    }
    fprintf(stderr, "%s: %s\n", kApplicationName, text ? text : "");
}

void ByteSizeStr(int32 size, ZString& out)
{
    char buffer[64];
    if (size <= 1023) {
        if (size == 1)
            snprintf(buffer, sizeof buffer, "%s", kByteSizeOneByteLabel);
        else
            snprintf(buffer, sizeof buffer, kByteSizeManyBytesLabel, size);
    } else if (size <= 1048575) {
        // Adding 512 rounds to the nearest K: 1535 gives 2047 / 1024 = 1, and 1536 gives 2048 /
        // 1024 = 2.
        snprintf(buffer, sizeof buffer, kByteSizeKBLabel, (size + 512) / 1024);
    } else {
        snprintf(buffer, sizeof buffer, kByteSizeMBLabel, double(size) / 1048576.0);
    }
    out = buffer;
}

void PositionWindowRect(ZRect* frame)
{
    ZRect requested = *frame;
    ZRect screen = ZScreen().Frame();
    int32 wraps = 0;
    while (WindowAtCorner(*frame)) {
        frame->OffsetBy(kCascadeStep, kCascadeStep);
        // With a screen bottom of 768 the limit is 512: a frame asked for at top 50 steps to 525,
        // then restarts at its requested top, 50 pixels right on the first wrap and 100 on the
        // second. Once the wraps are used up it just keeps stepping diagonally until a corner is
        // free.
        if (frame->top > screen.bottom * 2 / 3 && wraps < kMaxCascadeWraps) {
            wraps++;
            *frame = requested;
            frame->OffsetBy(kCascadeRestart * wraps, 0);
        }
    }
    // Only the far edge is pulled in, so the frame shrinks and keeps its corner: with a screen
    // right of 1023, a right edge of 1100 becomes 1015.
    if (frame->right > screen.right)
        frame->right = screen.right - kScreenMargin;
    if (frame->bottom > screen.bottom)
        frame->bottom = screen.bottom - kScreenMargin;
}

void CenterWindowRect(ZRect* frame)
{
    ZRect over = ZScreen().Frame();
    if (ZWindow* front = WindowRoster::Get().Front())
        over = front->Frame();
    float width = frame->Width();
    float height = frame->Height();
    float left = over.left + (over.Width() - width) * 0.5f;
    float top = over.top + (over.Height() - height) * 0.5f;
    *frame = ZRect(left, top, left + width, top + height);
}

void ReadVersionStrings()
{
    ZFile self(kOwnImage, Z_READ_ONLY);
    ZAppFileInfo info(&self);
    version_info version;
    std::lock_guard<std::mutex> lock(sVersionLock);
    // On failure the strings keep what they had, which is "" at start-up.
    if (info.GetVersionInfo(&version, Z_APP_VERSION_KIND) != Z_OK)
        return;
    sShortVersion = ZString(kApplicationName) << " " << version.short_info;
    sLongVersion = ZString(kApplicationName) << " " << version.long_info;
    sVersionNumber = version.short_info;
}

const char* GetShortVersionString()
{
    std::lock_guard<std::mutex> lock(sVersionLock);
    // The lock covers only this fetch. The pointer leads into the static string and holds until
    // ReadVersionStrings assigns it again; Kiravo::Init calls that once.
    return sShortVersion.String();
}

const char* GetLongVersionString()
{
    std::lock_guard<std::mutex> lock(sVersionLock);
    return sLongVersion.String();
}

const char* GetVersionNumber()
{
    std::lock_guard<std::mutex> lock(sVersionLock);
    return sVersionNumber.String();
}

void* GetNamedResource(const char* name, size_t* size)
{
    *size = 0;
    ZFile self(kOwnImage, Z_READ_ONLY);
    ZResources resources(&self);
    size_t length = 0;
    const void* data = resources.LoadResource('data', name, &length);
    if (!data)
        return nullptr;
    // The copy outlives the local resources object. At least one byte is asked for because
    // malloc(0) may return null, which would make an empty resource look like a missing one.
    void* copy = malloc(length ? length : 1);
    if (!copy)
        return nullptr;
    memcpy(copy, data, length);
    *size = length;
    return copy;
}
