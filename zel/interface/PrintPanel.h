#pragma once
// The dialogs of print jobs: the page set-up panel ("Page Setup": paper and orientation)
// and the print panel ("Print": the PDF file and the range of pages). RunModal shows one,
// waits for OK or Cancel and, on OK, writes the choices into the settings.

#include <condition_variable>
#include <memory>
#include <mutex>

#include "zel/interface/Window.h"

class ZMenuField;
class ZRadioButton;
class ZTextControl;

class PrintPanel : public ZWindow {
public:
    enum class Kind { PageSetup, Job };

    // Reads and writes `settings`, which must outlive Run.
    PrintPanel(Kind kind, ZMessage* settings);

    // Shows the panel and waits; true when the user confirmed. The panel is gone afterwards.
    bool RunModal();

    void MessageReceived(ZMessage* message) override;
    bool QuitRequested() override;

private:
    struct Result {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
        bool confirmed = false;
    };

    void BuildPageSetup(ZView* back);
    void BuildJob(ZView* back);
    void Store();
    void Finish(bool confirmed);

    Kind mKind;
    ZMessage* mSettings;
    std::shared_ptr<Result> mResult;
    ZMenuField* mPaper = nullptr;
    ZRadioButton* mLandscape = nullptr;
    ZTextControl* mFile = nullptr;
    ZTextControl* mFirst = nullptr;
    ZTextControl* mLast = nullptr;
};

// The paper sizes in points, by name; false for an unknown name.
bool paper_size(const char* name, float* width, float* height);
