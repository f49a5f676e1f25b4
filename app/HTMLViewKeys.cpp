// The document view's scrolling keys.

#include "app/HTMLView.h"
#include "app/ScrollKeys.h"
#include "zel/interface/ScrollBar.h"
#include "zel/interface/Window.h"

// Turns a key press into a new value for one of the view's scroll bars, chosen from the key and
// the bars present; a key that gives no move goes to PageView.
void HTMLView::KeyDown(const char* bytes, int32 numBytes)
{
    // Keys held with the command key are the window's shortcuts, not scrolling.
    int32 modifiers = 0;
    // Without a window or current message, modifiers stays 0 and the key counts as pressed alone.
    if (ZMessage* current = Window() ? Window()->CurrentMessage() : nullptr)
        current->FindInt32("modifiers", &modifiers);
    ZScrollBar* horizontal = Bar(Z_HORIZONTAL);
    ZScrollBar* vertical = Bar(Z_VERTICAL);
    ScrollKeyMove move;
    if (numBytes == 1 && (uint32(modifiers) & Z_COMMAND_KEY) == 0)
        move = ScrollKeyFor(uint8(bytes[0]), horizontal != nullptr, vertical != nullptr);
    if (move.kind == ScrollKeyMove::None) {
        PageView::KeyDown(bytes, numBytes);
        return;
    }
    // The chosen bar is used unchecked below, so ScrollKeyFor must pick only a bar it was told
    // exists.
    ZScrollBar* bar = move.bar == Z_HORIZONTAL ? horizontal : vertical;
    float min = 0;
    float max = 0;
    float smallStep = 0;
    float largeStep = 0;
    bar->GetRange(&min, &max);
    bar->GetSteps(&smallStep, &largeStep);
    bar->SetValue(move.Apply(bar->Value(), min, max, smallStep, largeStep));
}
