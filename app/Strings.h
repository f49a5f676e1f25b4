/*
 * Collects the program's texts as inline arrays, one shared object for each across all sources
 * that include it. Some are finished texts, some are printf formats whose arguments must match in
 * number, order and type, and some are beginnings that end in a space for text to follow. Names of
 * files, attributes and types are also stored data: changing one cuts the program off from what it
 * saved under the old name. The two table types at the end describe rows that GetCanHandleList and
 * GetFontSubstitutionList return.
 */
#pragma once
// Every text the user can see and every name the program writes into files and messages of its
// own. The texts are constant arrays, so they need no construction at start-up and the tables
// built from them are constant data too. Texts holding conversions are printf formats; each
// definition stays on one line so that the format check in the tests can read them all.

#include "zel/support/SupportDefs.h"

// Application and files.
inline constexpr char kApplicationName[] = "Kiravo";
// The filter, password and font types further down begin with this same text, so a comparison by
// prefix would match them too; compare the whole string.
inline constexpr char kApplicationSig[] = "application/x-vnd.Zel-KRVO";
// The colon belongs to the prefix. kDefaultStartupURL repeats the prefix literally, so the two
// must change together.
inline constexpr char kInternalURLPrefix[] = "kiravo:";
inline constexpr char kDefaultStartupURL[] = "kiravo:Startup.html";
inline constexpr char kSettingsFolderName[] = "settings";
// A relative path of two levels, like the others that start with "Kiravo/": it needs a base folder
// in front, and the "Kiravo" level must exist before the last one can be created.
inline constexpr char kBookmarkFolderName[] = "Kiravo/Bookmarks";
inline constexpr char kHistoryFolderName[] = "Kiravo/History";
inline constexpr char kPasswordFolderName[] = "Kiravo/Passwords";
// The key that protects the saved passwords, beside their folder and private to the user.
inline constexpr char kPasswordKeyFileName[] = "Kiravo/PasswordKey";
inline constexpr char kAdFilterFolderName[] = "Kiravo/Filters";
inline constexpr char kFontFolderName[] = "Kiravo/FontMappings";
inline constexpr char kCacheFolderName[] = "NetCache";
// A complete path, not built from the constants above. It repeats "settings" and "NetCache", so
// renaming either folder constant leaves this one pointing to the old place.
inline constexpr char kDefaultCacheLocation[] = "/boot/home/config/settings/Kiravo/NetCache";
inline constexpr char kCacheIndexFileName[] = "CacheLog";
// A format, not a finished name: the number 42 gives a file called "42", without padding or
// suffix.
inline constexpr char kCacheFileName[] = "%Ld";
inline constexpr char kCookieFileName[] = "Cookies";
inline constexpr char kDefaultSavedFileName[] = "untitled";
inline constexpr char kHTMLViewName[] = "__Kiravo__HTMLView";
inline constexpr char kEZDebugOption[] = "--ezdebug";
inline constexpr char kDumpDataOption[] = "--dump";
// Takes the version as its one string: "1.0" gives "Mozilla/3.0 (compatible; Kiravo/1.0; ZelOS)".
inline constexpr char kDefaultBrowserString[] = "Mozilla/3.0 (compatible; Kiravo/%s; ZelOS)";
inline constexpr char kAnonymousUserName[] = "anonymous";
// The password of anonymous FTP log-ons: by custom an e-mail address, here one that names nobody.
inline constexpr char kAnonymousPassword[] = "guest@example.com";
inline constexpr char kHolletSig[] = "application/x-vnd.Zel-HLLT";
inline constexpr char kPrintJobTitle[] = "Kiravo Print";

// File types and attributes of the program's own files.
inline constexpr char kBookmarkMimeType[] = "application/x-vnd.Zel-bookmark";
// A separate type from kBookmarkMimeType, although one name contains the other's ending; a test
// for one does not cover the other.
inline constexpr char kDocBookmarkMimeType[] = "application/x-vnd.Zel-doc_bookmark";
// The address and title carry the prefix META, while the two attributes after them carry the
// program's own KRVO.
inline constexpr char kBookmarkURLAttr[] = "META:url";
inline constexpr char kBookmarkTitleAttr[] = "META:title";
inline constexpr char kBookmarkLastModifiedAttr[] = "KRVO:last_modified";
inline constexpr char kBookmarkLastVisitedAttr[] = "KRVO:last_visited";
inline constexpr char kAdFilterMimeType[] = "application/x-vnd.Zel-KRVO-Filter";
inline constexpr char kAdFilterSiteAttr[] = "KRVO:filter_site";
inline constexpr char kAdFilterFilterAttr[] = "KRVO:filter";
inline constexpr char kAdFilterTagAttr[] = "KRVO:filter_tag";
// In this name and the next an underscore follows KRVO, not a colon. Attributes are found by their
// exact names, so respelling them would hide the values in existing filter files.
inline constexpr char kAdFilterAttrAttr[] = "KRVO_filter_attribute";
inline constexpr char kAdFilterActionAttr[] = "KRVO_filter_action";
inline constexpr char kPasswordMimeType[] = "application/x-vnd.Zel-KRVO-Password";
inline constexpr char kPasswordUserAttr[] = "KRVO:password_user";
inline constexpr char kPasswordAuthAttr[] = "KRVO:password_auth";
inline constexpr char kPasswordFTPAttr[] = "KRVO:password_ftp";
inline constexpr char kPasswordRealmAttr[] = "KRVO:password_realm";
inline constexpr char kFontMimeType[] = "application/x-vnd.Zel-KRVO-FontSubstitution";
inline constexpr char kFontFontAttr[] = "KRVO:font_orig";
inline constexpr char kFontMapsToAttr[] = "KRVO:font_maps_to";

// How the file manager describes those types and attributes.
inline constexpr char kAdFilterMIMETypeShortDesc[] = "Kiravo Filter";
inline constexpr char kAdFilterMIMETypeLongDesc[] = "Kiravo Filter";
// These are captions for people; the stored names are the constants without "Name" at the end.
// "Site" labels KRVO:filter_site, for instance. A caption can be reworded without touching any
// file.
inline constexpr char kAdFilterSiteAttrName[] = "Site";
inline constexpr char kAdFilterFilterAttrName[] = "Filter";
inline constexpr char kAdFilterTagAttrName[] = "Tag";
inline constexpr char kAdFilterAttrAttrName[] = "Attribute";
inline constexpr char kAdFilterActionAttrName[] = "Action";
inline constexpr char kPasswordMIMETypeShortDesc[] = "Kiravo Password";
inline constexpr char kPasswordMIMETypeLongDesc[] = "Kiravo Saved Site Password";
inline constexpr char kPasswordRealmAttrName[] = "Realm";
inline constexpr char kPasswordUserAttrName[] = "User";
inline constexpr char kPasswordAuthAttrName[] = "Authentication";
inline constexpr char kPasswordFTPAttrName[] = "For FTP";
inline constexpr char kFontMIMETypeShortDesc[] = "Kiravo Font";
inline constexpr char kFontMIMETypeLongDesc[] = "Kiravo Font Substitution Mapping";
inline constexpr char kFontFontAttrName[] = "Original Font";
inline constexpr char kFontMapsToAttrName[] = "Maps to";

// Content-filter actions.
inline constexpr char kAdFilterActionDeleteTag[] = "DELETE TAG";
inline constexpr char kAdFilterActionDeleteAttr[] = "DELETE ATTR";

// Menus, buttons and dialog titles.
inline constexpr char kFileMenuTitle[] = "File";
inline constexpr char kEditMenuTitle[] = "Edit";
inline constexpr char kGoMenuTitle[] = "Go";
inline constexpr char kBookmarksMenuTitle[] = "Bookmarks";
// The text is "View" although the constant speaks of options; search for the constant, not the
// title, when looking for its uses.
inline constexpr char kOptionsMenuTitle[] = "View";
inline constexpr char kEncodingsMenuTitle[] = "Document Encoding";
// The same text as kBookmarksMenuTitle but a constant of its own, so a new wording has to be made
// in both places to stay the same.
inline constexpr char kBookmarksSubmenuTitle[] = "Bookmarks";
inline constexpr char kGoBackCommandTitle[] = "Back";
inline constexpr char kGoForwardCommandTitle[] = "Forward";
inline constexpr char kFullScreenCommandTitle[] = "Full Screen";
inline constexpr char kLoadImagesCommandTitle[] = "Load Images";
inline constexpr char kFindAgainItemTitle[] = "Find Again";
inline constexpr char kAdFilterSubmenuTitle[] = "Filter";
inline constexpr char kOKButtonTitle[] = "OK";
inline constexpr char kCancelButtonTitle[] = "Cancel";
inline constexpr char kContinueButtonTitle[] = "Continue";
// Despite its name this reads "Continue": it calls off the cancelling. Under the question in
// kDownloadCancelMessage it means no, and "Abort" means yes. Putting "Cancel" here would leave the
// user unsure what is being cancelled.
inline constexpr char kCancelDownloadTitle[] = "Continue";
inline constexpr char kStopDownloadButtonTitle[] = "Abort";
inline constexpr char kFindButtonTitle[] = "Find";
inline constexpr char kFindWindowTitle[] = "Find";
inline constexpr char kSubmitButtonTitle[] = "Submit";
inline constexpr char kResetButtonTitle[] = "Reset";
inline constexpr char kGenericButtonTitle[] = "Button";
inline constexpr char kErrorDialogTitle[] = "Error";
inline constexpr char kJavaScriptDialogTitle[] = "JavaScript";
inline constexpr char kPrefWindowTitle[] = "Preferences";

// Status, progress and sizes.
inline constexpr char kStatusBeginning[] = "Opening %s...";
// Takes one string, the server name; an address or name from outside is passed as the argument and
// never as the format, since a percent sign in it would be read as a conversion.
inline constexpr char kStatusDNS[] = "Looking up server name %s...";
inline constexpr char kStatusConnecting[] = "Connecting to server %s...";
inline constexpr char kStatusRequestSent[] = "Requested %s...";
inline constexpr char kStatusDownloading[] = "Downloading...";
// Holds no conversion and ends in a space, so that whatever is appended stands apart from the
// words. The same goes for the images text.
inline constexpr char kStatusLoadingHTML[] = "Loading text ";
inline constexpr char kStatusLoadingImages[] = "Loading images ";
inline constexpr char kStatusComplete[] = "Complete";
inline constexpr char kStatusCancelled[] = "Cancelled";
// Takes an int, while the KB form below takes a double: 1.5 gives "1.5 KB/sec". Passing an integer
// to that one is undefined behaviour, so divide in floating point.
inline constexpr char kBytesPerSecLabel[] = "%d bytes/sec";
inline constexpr char kBytesPerSecKBLabel[] = "%1.1f KB/sec";
// Begins with a comma because it continues a line already begun. The width of 2 pads with a space,
// so 5 and 15 seconds take the same number of characters.
inline constexpr char kRemainingLabelSecs[] = ", %2d secs remaining";
// Minutes first, then seconds padded with a zero: 65 seconds are passed as 1 and 5, and end in
// "1:05 remaining".
inline constexpr char kRemainingLabelMins[] = ", %2d:%02d remaining";
// Hours, minutes and seconds, each already reduced: 3725 seconds are passed as 1, 2 and 5 and give
// ", 1:02:05 remaining".
inline constexpr char kRemainingLabelHrs[] = ", %d:%02d:%02d remaining";
// The singular is a finished text without a conversion; the plural form takes the count, and would
// print "1 bytes" for one.
inline constexpr char kByteSizeOneByteLabel[] = "1 byte";
inline constexpr char kByteSizeManyBytesLabel[] = "%d bytes";
inline constexpr char kByteSizeKBLabel[] = "%dK";
// Takes a double, unlike the K form, which takes an int. One decimal already needs three
// characters, so the width of 2 never adds padding.
inline constexpr char kByteSizeMBLabel[] = "%2.1f MB";
// Closes a table cell without opening it, as the next three do, so the caller must write the
// opening tag first. Apart from that they match the plain size labels above and take the same
// arguments.
inline constexpr char kFSHTMLOneByteLabel[] = "1 byte</TD>";
inline constexpr char kFSHTMLManyBytesLabel[] = "%d bytes</TD>";
inline constexpr char kFSHTMLKBLabel[] = "%dK</TD>";
inline constexpr char kFSHTMLMBLabel[] = "%2.1f MB</TD>";
// A whole row, with its own opening and closing tags, unlike the size labels; it must not be put
// inside a cell already opened.
inline constexpr char kFSHTMLEmptyLabel[] = "<TR><TD BGCOLOR=#F0F0FF>Empty</TD></TR>";
inline constexpr char kFSHTMLUpLevel[] = "..up one level";

// Messages and prompts.
inline constexpr char kCantOpenError[] = "Can't open '%s'";
// Ends in a space and has no conversion: the address is appended, so an address with "%20" in it
// stays as it is.
inline constexpr char kErrorCouldNotOpenURL[] = "Could not open ";
inline constexpr char kErrorUnknownURLType[] = "Unknown URL type: ";
inline constexpr char kFileCannotBeOpenedError[] = "This file cannot be opened by Kiravo.";
// The variable names are the ones X and Wayland clients read, so they must stay as they are if the
// sentence is translated.
inline constexpr char kDisplayNeededError[] = "Kiravo needs a display: set DISPLAY (or WAYLAND_DISPLAY) to a running X or Wayland server.";
inline constexpr char kSaveError[] = "There was an error saving '%s'";
// Two strings in a fixed order: first the file being saved, then the name it is saved under.
// Swapping them still prints, but tells the user the reverse.
inline constexpr char kSavingFileMessage[] = " '%s'\nbeing saved as\n '%s'";
inline constexpr char kDownloadCancelMessage[] = "Do you want to abort downloading '%s'?";
inline constexpr char kDownloadErrorTitle[] = "Error downloading file!";
inline constexpr char kDownloadErrorMessage[] = "Error downloading file!";
inline constexpr char kWarningEnteringSSL[] = "You are entering a secure site.  All of your transactions with this site will be secured against interception and use by others.";
inline constexpr char kWarningLeavingSSL[] = "You are leaving a secure site.  All future transactions are susceptible to interception and use by others.";
// The empty line sets the question apart from the warning; the buttons beneath must answer that
// question.
inline constexpr char kWarningInsecureForm[] = "The information being sent in this form is not secured and can be intercepted and used by others.\n\nDo you wish to continue?";
// Both strings are needed. One space stands between them, so an empty second string leaves a space
// before the question mark.
inline constexpr char kCookieAskMessage[] = "Do you wish to accept cookies for %s %s?";
inline constexpr char kCookieAccept[] = "Accept";
inline constexpr char kCookieReject[] = "Reject";
inline constexpr char kPasswordDialogPrompt[] = "Please enter the username and password for '%s':";
inline constexpr char kUsernamePrompt[] = "Username";
inline constexpr char kPasswordPrompt[] = "Password";
inline constexpr char kRememberPasswordLabel[] = "Remember password";
// The site that asks for a password and whether the password travels protected to it.
inline constexpr char kPasswordSiteSecure[] = "Site: %s (secure connection)";
inline constexpr char kPasswordSiteNotSecure[] = "Site: %s (connection not secure)";
inline constexpr char kSearchableIndexText[] = "This is a searchable index";
inline constexpr char kSearchableKeywordsText[] = "Enter keywords: ";

// Plain network error texts; each is filled with the failing address. Their haiku are in Haiku.h.
inline constexpr char kNetErrorUnknownHost[] = "The web server %s could not be found.";
inline constexpr char kNetErrorRefused[] = "The web server %s is temporarily down.  Please try again later.";
inline constexpr char kNetErrorFileNotFound[] = "The file %s was not found.";
inline constexpr char kNetErrorGeneric[] = "An error occurred, and %s could not be retreived.";
inline constexpr char kNetErrorTimeout[] = "The attempt to retrieve %s timed out.  Please try again later.";
inline constexpr char kNetErrorUnauthorized[] = "Your username or password for %s were incorrect.  Please try again.";

// Preferences window.
inline constexpr char kPrefTabGeneral[] = "General";
inline constexpr char kPrefTabDisplay[] = "Display";
inline constexpr char kPrefTabCache[] = "Cache";
inline constexpr char kPrefTabSecurity[] = "Security";
inline constexpr char kPrefTabProxies[] = "Proxies";
inline constexpr char kPrefTabAdFilter[] = "Filtering";
inline constexpr char kPrefHomePageLabel[] = "Home page:";
inline constexpr char kPrefSearchPageLabel[] = "Search page:";
inline constexpr char kDownloadDirLabel[] = "Download directory:";
inline constexpr char kPrefNewWindowLabel[] = "New windows:";
inline constexpr char kPrefCookieOptionLabel[] = "When a new cookie is received:";
inline constexpr char kPrefMaxConnectionsLabel[] = "Maximum number of simultaneous connections:";
// The unit is part of the label, so the number beside it has to be in days; the cache size label
// likewise fixes megabytes.
inline constexpr char kPrefHistoryLengthLabel[] = "Number of days to keep links in the Go menu:";
inline constexpr char kPrefEnableJavaScriptLabel[] = "Enable JavaScript";
inline constexpr char kPrefEncodingPopupLabel[] = "For the encoding:";
inline constexpr char kPrefFontProLabel[] = "Proportional font:";
inline constexpr char kPrefFontFixLabel[] = "Fixed font:";
inline constexpr char kPrefFontSizeLabel[] = "Size:";
inline constexpr char kPrefFontMinSizeLabel[] = "Min. size:";
inline constexpr char kPrefShowImagesLabel[] = "Show images";
inline constexpr char kPrefShowBGImagesLabel[] = "Show background images";
inline constexpr char kPrefShowAnimationsLabel[] = "Show animations";
inline constexpr char kPrefUseBGColorsLabel[] = "Use background colors";
inline constexpr char kPrefUseFGColorsLabel[] = "Use foreground colors";
inline constexpr char kPrefUseFontsLabel[] = "Use fonts";
inline constexpr char kPrefUnderlineLinksLabel[] = "Underline Links";
inline constexpr char kPrefPlaySoundsLabel[] = "Play sounds";
inline constexpr char kPrefHaikuLabel[] = "Haiku error messages";
inline constexpr char kPrefOffscreenLabel[] = "Flicker-free drawing";
inline constexpr char kPrefCacheSizeLabel[] = "Cache size (MB):";
inline constexpr char kPrefCacheLocationLabel[] = "Cache location:";
inline constexpr char kPrefCacheRefreshLabel[] = "Refresh cache:";
inline constexpr char kPrefCacheClearButtonTitle[] = "Clear now";
inline constexpr char kPrefFormSubmitLabel[] = "Warn when sending an unsecure form:";
inline constexpr char kPrefSecureEnterLabel[] = "Warn when entering secure site";
inline constexpr char kPrefSecureLeaveLabel[] = "Warn when leaving secure site";
inline constexpr char kPrefEnableProxiesLabel[] = "Enable proxies";
inline constexpr char kPrefProxyHTTPLabel[] = "HTTP:";
inline constexpr char kPrefProxyFTPLabel[] = "FTP:";
inline constexpr char kPrefProxyPortLabel[] = "Port:";
inline constexpr char kPrefEnableAdFilterLabel[] = "Enable Filtering";
inline constexpr char kPrefShowAdFilters[] = "Show Filters";

// One content type the browser shows itself; the list ends at a row whose type is null.
struct CanHandleType {
    // Null only in the closing row; test it before using the other two fields, which are null
    // there as well.
    const char* type;
    const char* description;
    // Suffixes with their dots, separated by a comma and a space, as in ".jpg, .jpeg". Empty when
    // the row names none, so it can be printed without a null test.
    const char* suffixes;
};

// A face that pages ask for and the installed face drawn in its place; the list ends at a
// row whose page face is null.
struct FontSubstitution {
    // The name as a page writes it, spaces included, as in "Courier New". "Courier" is a row of
    // its own.
    const char* pageFace;
    const char* installedFace;
};

// Both functions return constant tables that live as long as the program: the caller neither frees
// nor changes them, and finds the end by the null field because no length is given.
const CanHandleType* GetCanHandleList();
const FontSubstitution* GetFontSubstitutionList();
