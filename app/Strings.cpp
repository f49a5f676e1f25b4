/*
 * Holds the content type and font tables and hands out pointers to their first rows. Neither
 * getter gives a count, so readers such as InstallBinding walk on until a row's first field is
 * null.
 */
#include "app/Strings.h"

namespace {

// New rows go before the null row, as anything after it is never reached. Alternate names of a
// type, such as "image/jpg", have an empty suffix text, not a null one.
constexpr CanHandleType kCanHandleList[] = {
    {"text/html", "HTML file", ".html, .html"},
    {"text/plain", "Text file", ".txt"},
    {"text/text", "Text file", ""},
    {"image/gif", "GIF image", ".gif"},
    {"image/jpeg", "JPEG image", ".jpg, .jpeg"},
    {"image/jpg", "JPEG image", ""},
    {"image/png", "PNG image", ".png"},
    {"audio/midi", "MIDI file", ".mid, .midi"},
    {"audio/x-mid", "MIDI file", ""},
    {"audio/x-midi", "MIDI file", ""},
    {"application/octet-stream", "Binary file", ""},
    {"image/x-bitmap", "XBM file", ".xbm"},
    {nullptr, nullptr, nullptr},
};

// Several page faces share one installed face: Arial, Helvetica and Verdana all give "Swis721 BT",
// so the table cannot be read backwards.
constexpr FontSubstitution kFontSubstitutionList[] = {
    {"Chicago", "Swiss911 XCm BT"},
    {"Courier", "Courier 10 BT"},
    {"Geneva", "Swis721 BT"},
    {"Helvetica", "Swis721 BT"},
    {"Monaco", "Monospac821 BT"},
    {"New York", "Dutch801 Rm BT"},
    {"Palatino", "Dutch801 Rm BT"},
    {"Symbol", "SymbolProp BT"},
    {"Times", "Dutch801 Rm BT"},
    {"Courier New", "Courier 10 BT"},
    {"MS Sans Serif", "Swis721 BT"},
    {"Lucida Sans Unicode", "Swis721 BT"},
    {"Small Fonts", "Swis721 BT"},
    {"Arial", "Swis721 BT"},
    {"Comic Sans MS", "VAG Rounded BT"},
    {"Arial Black", "Swiss911 XCm BT"},
    {"Roman", "Dutch801 Rm BT"},
    {"Impact", "CopprplGoth Bd BT"},
    {"MS Serif", "Dutch801 Rm BT"},
    {"Modern", "Humnst777 BT"},
    {"Script", "CommercialScript"},
    {"Lucida Console", "Courier 10 BT"},
    {"Verdana", "Swis721 BT"},
    {nullptr, nullptr},
};

}  // namespace

const CanHandleType* GetCanHandleList()
{
    return kCanHandleList;
}

const FontSubstitution* GetFontSubstitutionList()
{
    return kFontSubstitutionList;
}
