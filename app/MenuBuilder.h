#pragma once
// Menus made from the program's menu tables.

#include "app/MenuTables.h"

class ZMenu;

// A menu titled `title` holding the table's rows in order ("-" rows as separators), each
// with its command, shortcut and enabled state.
ZMenu* BuildMenu(const char* title, const MenuItem* rows, RunningAs runningAs);
