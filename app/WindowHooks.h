#pragma once
// Connects the document views to the window parts around them: the back/forward history,
// the location strip's buttons and the Go menu. Installed once at start-up; keeps the
// other hooks as they are.

void InstallWindowHooks();
