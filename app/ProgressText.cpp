/*
 * Turns a transfer's status and byte counts into one line of progress text and tells the caller
 * whether that line changed. A report picks the subject, records the numbers and builds the text
 * from a fixed format or from size, rate and time left; every new text ends in SetStr, which
 * bounds it and compares it with the old one. Statuses without a text of their own fall back to
 * the default text.
 */
#include "app/ProgressText.h"

#include <cstdio>

#include "app/KVApp.h"
#include "app/Strings.h"
#include "app/TextBound.h"
#include "zel/kernel/OS.h"

namespace {

// A format from the strings unit with one outside text put in, never used as a format.
ZString WithSubject(const char* format, const ZString& subject)
{
    // Only the first "%s" is replaced, and percent signs in the subject are copied as they are.
    // The tail is taken from the untouched format, because out has been cut by then. Without a
    // marker the format is returned whole.
    ZString out(format);
    int32 at = out.FindFirst("%s");
    if (at >= 0) {
        out.Truncate(at);
        out << subject << (format + at + 2);
    }
    return out;
}

}  // namespace

bool ProgressText::Report(int32 status, int32 done, int32 of, const char* host, const char* request)
{
    mSubject = " ";
    if ((status == kStoreLookingUpHost || status == kStoreConnecting) && host && *host)
        mSubject = host;
    else if ((status == kStoreOpening || status == kStoreRequestSent) && request && *request)
        mSubject = request;
    CutToBound(mSubject, kMaxSubjectBytes);
    if (status == mStatus && done == mDone && of == mOf)
        return false;
    // SetStatus returns nothing, so the old text is kept for comparison: new numbers can still
    // produce the same words.
    ZString before(mText);
    SetStatus(status, done, of);
    return before != mText;
}

void ProgressText::SetStatus(int32 status, int32 done, int32 of)
{
    bigtime_t now = system_time();
    // A new status restarts the clock and the byte baseline, so bytes from an earlier phase do not
    // count towards its rate. This test needs the old mStatus and must precede the assignment
    // below.
    if (status != mStatus) {
        mStatusStart = now;
        mLastRateTime = now;
        mDoneAtStart = done;
        mRate = 0;
    }
    mStatus = status;
    mDone = done;
    mOf = of;
    switch (status) {
        case kStoreLookingUpHost: SetStr(WithSubject(kStatusDNS, mSubject)); break;
        case kStoreConnecting: SetStr(WithSubject(kStatusConnecting, mSubject)); break;
        case kStoreRequestSent: SetStr(WithSubject(kStatusRequestSent, mSubject)); break;
        case kStoreOpening:
        case kStoreDownloading:
        case kStoreLoadingText:
        case kStoreLoadingImages: UpdateBar(); break;
        default: ClearStatus();
    }
}

void ProgressText::UpdateBar()
{
    ZString text;
    switch (mStatus) {
        case kStoreDownloading: text = kStatusDownloading; break;
        case kStoreLoadingText: text = kStatusLoadingHTML; break;
        case kStoreLoadingImages: text = kStatusLoadingImages; break;
        default: text = WithSubject(kStatusBeginning, mSubject);
    }
    if (mDone > 0) {
        ZString size;
        ByteSizeStr(mDone, size);
        text << size;
    }
    bigtime_t now = system_time();
    int32 rate = 0;
    if (mDone > mDoneAtStart) {
        rate = mRate;
        bigtime_t sinceStart = now - mStatusStart;
        // The rate is an average since the status began: 250000 bytes in 2 seconds give 125000.
        // The one-second minimum avoids wild figures from a very short interval.
        if (now - mLastRateTime > 500'000 && sinceStart >= 1'000'000)
            rate = int32(double(mDone - mDoneAtStart) / (double(sinceStart) / 1e6));
    }
    if (rate > 0) {
        char buffer[96];
        text << " (";
        // A total of 0 means the size is unknown, so percentage and time left are omitted, which
        // also avoids dividing by zero. With 250000 of 1000000 bytes at 125000 per second, this
        // gives 25% and 6 seconds.
        if (mOf != 0) {
            snprintf(buffer, sizeof buffer, "%d", int32(double(mDone) / double(mOf) * 100.0));
            text << buffer << "%, ";
        }
        if (rate <= 9999)
            snprintf(buffer, sizeof buffer, kBytesPerSecLabel, rate);
        else
            snprintf(buffer, sizeof buffer, kBytesPerSecKBLabel, rate / 1024.0);
        text << buffer;
        if (mOf != 0) {
            // The division is covered by the rate > 0 test above. A result of 3725 seconds is
            // shown as 1, 2 and 5.
            int32 s = (mOf - mDone) / rate;
            if (s <= 59)
                snprintf(buffer, sizeof buffer, kRemainingLabelSecs, s);
            else if (s <= 3599)
                snprintf(buffer, sizeof buffer, kRemainingLabelMins, s / 60, s % 60);
            else
                snprintf(buffer, sizeof buffer, kRemainingLabelHrs, s / 3600, (s / 60) % 60, s % 60);
            text << buffer;
        }
        text << ")";
        mLastRateTime = now;
        mRate = rate;
    }
    SetStr(text);
}

bool ProgressText::SetStatusStr(const char* text)
{
    if (!text)
        return false;
    mStatus = kStoreOpening;
    return SetStr(ZString(text));
}

bool ProgressText::ClearStatus()
{
    return SetStr(mDefault);
}

bool ProgressText::SetDefaultStatus(const char* text)
{
    // Has to be tested before mDefault changes. The new default appears at once only if the old
    // one was showing; otherwise it waits for ClearStatus.
    bool shown = mText == mDefault;
    mDefault = text ? text : "";
    // The same bound as in SetStr, so that a shown default still compares equal to mDefault.
    CutToBound(mDefault, kMaxTextBytes);
    return shown ? SetStr(mDefault) : false;
}

bool ProgressText::SetStr(const ZString& text)
{
    ZString bounded(text);
    CutToBound(bounded, kMaxTextBytes);
    ZString old(mText.IsEmpty() ? ZString(" ") : mText);
    int32 n = 0;
    while (n < old.Length() && n < bounded.Length() && old.String()[n] == bounded.String()[n])
        n++;
    // The number of leading bytes that old and new text share: from "Loading 10" to "Loading 12"
    // it is 9. An empty old text counts as a single space.
    mKept = n;
    if (bounded == mText)
        return false;
    mText = bounded;
    return true;
}
