#pragma once
// Percent-escaping of URLs made from file paths, and the way back.

#include <string>

#include "zel/support/ZString.h"
#include "zel/support/Errors.h"

class ZEntry;

// Replaces every byte below 0x21, every '%' and every byte from 0x7F up by '%' and two
// upper-case hexadecimal digits. An escape already present is escaped again.
void EscapeURL(ZString& url);

// EscapeURL, and '#', '?' and ';' too: for a file path about to become a URL's path, where
// those characters are part of a name.
void EscapeFilePath(ZString& path);

// The value of one hexadecimal digit of either case; -1 for any other character.
int Nybble(char c);

// `url` with every '%' and the two hexadecimal digits after it replaced by the byte they
// give. A '%' without two hexadecimal digits after it stays as it is, and so does "%00",
// since no text can hold that byte.
void CleanName(const char* url, ZString& out);

// "file://" followed by the entry's absolute path, escaped by EscapeFilePath.
status_t FileRefToURL(const ZEntry& entry, ZString& url);

// Whether text may stand in a protocol line (a request line, a header, an FTP command): it
// holds no CR and no LF. Text from a URL, and above all text unescaped from one, is checked
// with this before it is written to a peer.
bool IsProtocolLineSafe(const char* text);

// `url` without the password of its user information (ftp://user:secret@host/ gives
// ftp://user@host/), for texts that are shown or stored.
std::string WithoutPassword(const std::string& url);

// `text` with every byte but ASCII letters, digits and the characters of `keep` replaced by
// '%' and two upper-case hexadecimal digits.
std::string EscapeAllBut(const std::string& text, const char* keep);
