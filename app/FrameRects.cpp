#include "app/FrameRects.h"

#include <algorithm>
#include <cmath>

#include "document/FrameList.h"

namespace {

struct Span {
    int64 size = 0;
    bool relative = false;
};

}  // namespace

std::vector<ZRect> FrameRects(const FrameList* list, const ZRect& rect)
{
    std::vector<ZRect> rects;
    if (!list || !list->FirstItem())
        return rects;
    bool cols = list->FirstItem()->IsCols();
    float first = cols ? rect.left : rect.top;
    float last = cols ? rect.right : rect.bottom;
    int64 total = int64(last - first);
    std::vector<Span> spans;
    int64 remaining = total;
    int64 sized = 0;
    int64 relative = 0;
    for (FrameItem* item = list->FirstItem(); item; item = item->NextItem()) {
        bool percent = false;
        int32 value = item->Value(&percent);
        Span span;
        if (value == FrameItem::kStar) {
            span.relative = true;
            relative++;
        } else {
            span.size = percent ? int64(std::ceil(double(total) * value / 100.0)) : value;
            // A negative size ("-20") takes nothing rather than pulling later frames back.
            span.size = std::max<int64>(0, span.size);
            remaining -= span.size;
            sized++;
        }
        spans.push_back(span);
    }
    if (remaining < 0 && sized > 0) {
        // Too much asked for: every sized frame gives back an equal share of the excess.
        int64 back = -remaining / sized;
        for (Span& span : spans) {
            if (!span.relative)
                span.size -= back;
        }
        remaining = 0;
    }
    int64 relativeSize = relative > 0 ? (remaining + relative - 1) / relative : 0;
    int64 grow = relative == 0 && remaining > 0 ? remaining / int64(spans.size()) : 0;
    float pos = first;
    for (size_t i = 0; i < spans.size(); i++) {
        int64 size = spans[i].relative ? relativeSize : spans[i].size + grow;
        float end = pos + float(std::max<int64>(0, size)) - 1;
        if (i + 1 == spans.size())
            end = last;
        // Sizes that still overrun (one frame far larger than the others) stop at the edge:
        // no frame leaves the rectangle, and those past it are empty.
        end = std::min(end, last);
        pos = std::min(pos, last + 1);
        end = std::max(end, pos - 1);
        rects.push_back(cols ? ZRect(pos, rect.top, end, rect.bottom) : ZRect(rect.left, pos, rect.right, end));
        pos = end + 1;
    }
    return rects;
}
