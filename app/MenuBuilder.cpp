/*
 * Turns a table of rows into a newly allocated menu, reading up to the table's end row.
 */
#include "app/MenuBuilder.h"

#include "zel/app/ZMessage.h"
#include "zel/interface/Menu.h"
#include "zel/interface/MenuItem.h"

ZMenu* BuildMenu(const char* title, const MenuItem* rows, RunningAs runningAs)
{
    auto* menu = new ZMenu(title);
    // Null rows give an empty menu, and the end row itself is never added.
    for (const MenuItem* row = rows; row && !row->IsEnd(); row++) {
        if (row->IsSeparator()) {
            menu->AddSeparatorItem();
            continue;
        }
        auto* item = new ZMenuItem(row->title, new ZMessage(uint32(row->command)), row->shortcut, row->modifiers);
        item->SetEnabled(row->StartsEnabled(runningAs));
        menu->AddItem(item);
    }
    return menu;
}
