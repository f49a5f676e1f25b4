/*
 * Builds one of two modal dialogs over a settings message it does not own, and makes the calling
 * thread wait for the answer. The constructor fills the controls from the settings; RunModal shows
 * the window and blocks on a Result shared with it. The buttons arrive as messages in
 * MessageReceived, which passes the answer to Finish: on OK that runs Store, then it wakes
 * RunModal. Closing the window takes the same path as Cancel, so the waiting thread is released
 * then too.
 */
#include "zel/interface/PrintPanel.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "zel/app/ZMessage.h"
#include "zel/interface/Button.h"
#include "zel/interface/MenuField.h"
#include "zel/interface/PopUpMenu.h"
#include "zel/interface/RadioButton.h"
#include "zel/interface/Screen.h"
#include "zel/interface/TextControl.h"
#include "zel/interface/TextView.h"

namespace {

constexpr uint32 kConfirm = '_PPO';
constexpr uint32 kCancel = '_PPC';

struct Paper {
    const char* name;
    float width;
    float height;
};

// Portrait sizes. The first entry is also the fallback: BuildPageSetup marks item 0 for an unknown
// name, and Store starts from "Letter", 612 by 792, so the three must agree.
constexpr Paper kPapers[] = {{"Letter", 612, 792}, {"A4", 595, 842}, {"Legal", 612, 1008}};

ZRect Centred(float width, float height)
{
    // The division by 3 puts the panel above the middle, and the int32 casts keep its edges on
    // whole pixels. On a 1024 x 768 screen a 300 x 130 panel gets left 361 (from 361.5) and top
    // 212, so its frame is (361, 212, 660, 341).
    ZRect screen = ZScreen().Frame();
    float left = float(int32((screen.Width() - width) / 2));
    float top = float(int32((screen.Height() - height) / 3));
    return ZRect(left, top, left + width - 1, top + height - 1);
}

std::string PageText(int32 page)
{
    // A page of 0 or less shows as an empty field, which PageNumber reads back as 0.
    return page > 0 ? std::to_string(page) : std::string();
}

// A page number typed by the user: digits only; anything else (or nothing) is no limit.
int32 PageNumber(const char* text)
{
    // At most six digits are accepted, so atoi stays far within int32: "12" gives 12, while "12a",
    // "-3" and "1234567" give 0.
    if (text == nullptr || text[0] == '\0' || strspn(text, "0123456789") != strlen(text) || strlen(text) > 6)
        return 0;
    return int32(atoi(text));
}

}  // namespace

bool paper_size(const char* name, float* width, float* height)
{
    // The match is exact, including case. For a null or unknown name the outputs stay untouched,
    // so callers can set defaults beforehand, as Store does.
    for (const Paper& paper : kPapers) {
        if (name != nullptr && strcmp(name, paper.name) == 0) {
            *width = paper.width;
            *height = paper.height;
            return true;
        }
    }
    return false;
}

PrintPanel::PrintPanel(Kind kind, ZMessage* settings)
    : ZWindow(Centred(300, kind == Kind::PageSetup ? 130 : 150), kind == Kind::PageSetup ? "Page Setup" : "Print",
              Z_MODAL_WINDOW_LOOK, Z_MODAL_APP_WINDOW_FEEL, Z_NOT_RESIZABLE | Z_NOT_ZOOMABLE),
      mKind(kind), mSettings(settings)
{
    ZView* back = new ZView(Bounds(), "_back_", Z_FOLLOW_ALL, Z_WILL_DRAW);
    back->SetViewColor(ui_color(Z_PANEL_BACKGROUND_COLOR));
    AddChild(back);
    if (kind == Kind::PageSetup)
        BuildPageSetup(back);
    else
        BuildJob(back);
    // The buttons are placed from the bottom right corner, so one piece of code serves both panel
    // heights. Page set-up has bounds (0, 0, 299, 129), which puts OK at (214, 94, 289, 119).
    ZRect bounds = Bounds();
    ZButton* cancel = new ZButton(ZRect(bounds.right - 170, bounds.bottom - 35, bounds.right - 95, bounds.bottom - 10),
                                  "cancel", "Cancel", new ZMessage(kCancel));
    ZButton* ok = new ZButton(ZRect(bounds.right - 85, bounds.bottom - 35, bounds.right - 10, bounds.bottom - 10),
                              "ok", "OK", new ZMessage(kConfirm));
    back->AddChild(cancel);
    back->AddChild(ok);
    ok->MakeDefault(true);
}

void PrintPanel::BuildPageSetup(ZView* back)
{
    const char* current = mSettings->GetString("paper", "Letter");
    ZPopUpMenu* papers = new ZPopUpMenu("Paper");
    for (const Paper& paper : kPapers) {
        ZMenuItem* item = new ZMenuItem(paper.name, nullptr);
        papers->AddItem(item);
        item->SetMarked(strcmp(paper.name, current) == 0);
    }
    if (papers->FindMarked() == nullptr)
        papers->ItemAt(0)->SetMarked(true);
    mPaper = new ZMenuField(ZRect(10, 10, 200, 32), "paper", "Paper", papers);
    back->AddChild(mPaper);
    ZRadioButton* portrait = new ZRadioButton(ZRect(10, 42, 140, 60), "portrait", "Portrait", nullptr);
    mLandscape = new ZRadioButton(ZRect(150, 42, 290, 60), "landscape", "Landscape", nullptr);
    back->AddChild(portrait);
    back->AddChild(mLandscape);
    // Both buttons already have their parent here, which SetValue needs to find the rest of the
    // group. An orientation other than 1 counts as portrait.
    if (mSettings->GetInt32("orientation", 0) == 1)
        mLandscape->SetValue(Z_CONTROL_ON);
    else
        portrait->SetValue(Z_CONTROL_ON);
}

void PrintPanel::BuildJob(ZView* back)
{
    mFile = new ZTextControl(ZRect(10, 10, 290, 34), "file", "Save PDF as", mSettings->GetString("file", ""), nullptr);
    mFirst = new ZTextControl(ZRect(10, 44, 140, 68), "first", "From page",
                              PageText(mSettings->GetInt32("first_page", 0)).c_str(), nullptr);
    mLast = new ZTextControl(ZRect(150, 44, 290, 68), "last", "to", PageText(mSettings->GetInt32("last_page", 0)).c_str(),
                             nullptr);
    back->AddChild(mFile);
    back->AddChild(mFirst);
    back->AddChild(mLast);
    mFile->MakeFocus(true);
}

bool PrintPanel::RunModal()
{
    auto result = std::make_shared<Result>();
    Lock();
    // Set before Show, so that even the quickest answer finds a Result to fill in.
    mResult = result;
    Unlock();
    Show();
    std::unique_lock<std::mutex> hold(result->lock);
    // The predicate covers an answer given before the wait starts as well as spurious wake-ups.
    // From here on only the local `result` is used, because the panel may already be gone.
    result->done.wait(hold, [&result] { return result->finished; });
    return result->confirmed;
}

void PrintPanel::Store()
{
    // Only the controls of this panel's own kind were created; the pointers of the other kind are
    // still null.
    if (mKind == Kind::PageSetup) {
        ZMenuItem* marked = mPaper->Menu()->FindMarked();
        const char* name = marked != nullptr ? marked->Label() : "Letter";
        float width = 612, height = 792;
        paper_size(name, &width, &height);
        bool landscape = mLandscape->Value() == Z_CONTROL_ON;
        if (landscape)
            std::swap(width, height);
        ZRect paper(0, 0, width, height);
        // The old values go first, so that the new ones replace them instead of joining them.
        // `name` points to a menu label or a literal, not into the settings, so removing "paper"
        // does not affect it.
        mSettings->RemoveName("paper");
        mSettings->RemoveName("orientation");
        mSettings->RemoveName("paper_rect");
        mSettings->RemoveName("printable_rect");
        mSettings->AddString("paper", name);
        mSettings->AddInt32("orientation", landscape ? 1 : 0);
        mSettings->AddRect("paper_rect", paper);
        // The margin is 36 points, half an inch, on each side: landscape Letter has the paper (0,
        // 0, 792, 612) and the printable part (36, 36, 756, 576).
        mSettings->AddRect("printable_rect", paper.InsetByCopy(36, 36));
        return;
    }
    mSettings->RemoveName("file");
    mSettings->RemoveName("first_page");
    mSettings->RemoveName("last_page");
    mSettings->AddString("file", mFile->Text());
    mSettings->AddInt32("first_page", PageNumber(mFirst->Text()));
    mSettings->AddInt32("last_page", PageNumber(mLast->Text()));
}

void PrintPanel::Finish(bool confirmed)
{
    // The settings must be complete before `finished` is set, since RunModal's caller may read
    // them as soon as it wakes.
    if (confirmed)
        Store();
    if (mResult != nullptr) {
        std::lock_guard<std::mutex> hold(mResult->lock);
        mResult->confirmed = confirmed;
        mResult->finished = true;
        mResult->done.notify_all();
        // With mResult null, a later Finish(false) cannot change the answer. The mutex outlives
        // this reset because RunModal holds its own reference and cannot return before `hold` lets
        // go.
        mResult.reset();
    }
}

void PrintPanel::MessageReceived(ZMessage* message)
{
    switch (message->what) {
    case kConfirm:
        Finish(true);
        Quit();
        break;
    case kCancel:
        Finish(false);
        Quit();
        break;
    default: ZWindow::MessageReceived(message);
    }
}

bool PrintPanel::QuitRequested()
{
    Finish(false);
    return true;
}
