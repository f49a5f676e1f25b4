#pragma once
// The cookie question as an alert: the question's text with the accepting and the rejecting
// button, the rejecting one the default (Enter) and Escape's. The cookie list asks it
// without holding its lock, so other transfers go on while the user decides.

// Shows the alert and waits for the user; true when the accepting button was pressed.
bool AskCookieAlert(const char* text, const char* acceptLabel, const char* rejectLabel);

// Makes the alert the cookie question of the network stores. The application calls it once
// at start-up.
void InstallCookieAlert();
