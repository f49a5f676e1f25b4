#pragma once
// What the status line at the bottom of a browser window says: the load status with bytes
// received, percentage, rate and time remaining; or a text set by the document view or a
// script; or the default text. Kept apart from the view so it can be read without a window;
// time comes from the process clock (a test installs a virtual one).

#include "foundation/Store.h"
#include "zel/support/ZString.h"

class ProgressText {
public:
    // Status texts, subjects and the default text are cut to these sizes.
    static constexpr int32 kMaxTextBytes = 1024;
    static constexpr int32 kMaxSubjectBytes = 512;

    // A 'prog' report; "host" names the subject for statuses 2 and 3, "request" for 1 and
    // 4. A report equal to the last one changes nothing. Returns whether the text changed.
    bool Report(int32 status, int32 done, int32 of, const char* host, const char* request);
    void SetStatus(int32 status, int32 done, int32 of);
    // A non-null text is shown and the status becomes 1.
    bool SetStatusStr(const char* text);
    bool ClearStatus();
    // When the default was shown, the new default is.
    bool SetDefaultStatus(const char* text);

    const char* Text() const { return mText.String(); }
    const char* DefaultText() const { return mDefault.String(); }
    int32 Status() const { return mStatus; }
    // The length of the part of the text the last change left as it was.
    int32 KeptPrefix() const { return mKept; }

private:
    void UpdateBar();
    bool SetStr(const ZString& text);

    int32 mStatus = 1;
    int32 mDone = -1;
    int32 mOf = -1;
    bigtime_t mStatusStart = 0;
    int32 mDoneAtStart = 0;
    bigtime_t mLastRateTime = 0;
    int32 mRate = 0;
    ZString mSubject{" "};
    ZString mText;
    ZString mDefault;
    int32 mKept = 0;
};
