#pragma once
// Reads the conversions of a printf format, so tests can hold each format text against the
// arguments its users pass.

#include <optional>
#include <string>
#include <vector>

// Every conversion of the format as written ("%s", "%02d", "%1.1f", "%Ld"), in order; "%%"
// is no conversion. Nothing when a conversion is cut off or has an unknown type.
std::optional<std::vector<std::string>> ParsePrintfConversions(const std::string& format);
