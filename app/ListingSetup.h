#pragma once
// Gives the resource layer the generated folder pages (local folders and FTP listings) with
// the program's own texts. Runs once at start-up, before any folder is opened.

void InstallListingPages();
