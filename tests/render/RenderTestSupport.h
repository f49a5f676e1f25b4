#pragma once
// The plain-text road for tests: an HTML file or text in, its text rendering out.

#include <string>

#include "zel/support/SupportDefs.h"

// The services a page needs for its texts, installed for the whole test program.
void InstallTestDocumentServices();

// The text rendering of the HTML file, exactly as written ("\r\n" line ends); empty when
// the file cannot be opened or rendered (`rendered` false).
std::string RenderFile(const std::string& path, bool* rendered = nullptr, uint32 encoding = 14);

// The text rendering of HTML written to a file in a fresh temporary folder.
std::string RenderHTML(const std::string& html, uint32 encoding = 14);

// "\r\n" line ends become "\n".
std::string WithNewlines(const std::string& text);
