#pragma once
// Resources read from the local file system: a file's bytes, or a generated page listing a
// folder. Each answers a resource holding the caller's reference that has told its listener
// 'Rchg' and 'Rfls', or null.

class URLParser;
class UResourceImp;
class ZDirectory;
class ZEntry;
class ZMessenger;
class ZString;

// The file or folder that a "file:" URL names on this machine.
UResourceImp* ReadFromDisk(URLParser& url, const char* destinationPath, ZMessenger* listener);
// Null for an empty file, or one that cannot be read (or copied to the destination).
UResourceImp* FileResource(const ZString& url, const ZEntry& file, const char* destinationPath, ZMessenger* listener);
// Null when no listing pages are installed.
UResourceImp* DirectoryResource(const ZString& url, ZDirectory& directory, const char* destinationPath,
                                ZMessenger* listener);
