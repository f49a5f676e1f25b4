#include "foundation/URLPath.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace {

using Segments = std::vector<std::string_view>;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* SkipSpace(const char* text)
{
    while (IsSpace(*text))
        ++text;
    return text;
}

// Nothing lies above the root: "../" segments leading a path joined to it go.
const char* DropParentsAboveRoot(const char* path, bool baseIsSlash)
{
    while (strncmp(path, "../", 3) == 0)
        path += 3;
    if (baseIsSlash && *path == '/')
        ++path;
    return path;
}

// The text between the slashes: segment 0 precedes the first '/', so a text starting with
// '/' has an empty segment 0, and one ending with '/' an empty last segment.
Segments Split(std::string_view text)
{
    Segments segments;
    size_t start = 0;
    for (;;) {
        size_t slash = text.find('/', start);
        if (slash == std::string_view::npos) {
            segments.push_back(text.substr(start));
            return segments;
        }
        segments.push_back(text.substr(start, slash - start));
        start = slash + 1;
    }
}

// "./" at the start, "/./" inside, and a final "/." that becomes "/".
Segments DropDotSegments(const Segments& in)
{
    size_t first = 0;
    while (first + 1 < in.size() && in[first] == ".")
        ++first;
    Segments out;
    for (size_t i = first; i < in.size(); ++i) {
        bool last = i + 1 == in.size();
        if (in[i] == "." && i > first && !last)
            continue;
        out.push_back(in[i] == "." && i > first && last ? std::string_view() : in[i]);
    }
    return out;
}

// Each "/../" takes away the segment before it, unless that segment is the first one (no
// '/' stands before it) or is itself "..". A final ".." is left for the last step.
Segments ResolveInnerParents(const Segments& in)
{
    Segments out;
    for (size_t i = 0; i < in.size(); ++i) {
        bool inner = i > 0 && i + 1 < in.size() && in[i] == "..";
        if (inner && out.size() > 1 && out.back() != "..")
            out.pop_back();
        else
            out.push_back(in[i]);
    }
    return out;
}

// A final "/.." cuts the text after the '/' that precedes it (/a/b/.. becomes /a/).
void ResolveFinalParent(Segments& segments)
{
    if (segments.size() < 3 || segments.back() != "..")
        return;
    segments.pop_back();
    segments.back() = std::string_view();
}

ZString Join(const Segments& segments)
{
    ZString out;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i > 0)
            out << '/';
        out.Append(segments[i].data(), int32(segments[i].size()));
    }
    return out;
}

}  // namespace

ZString JoinURLPath(const char* base, const char* path)
{
    base = base ? base : "";
    const char* rest = SkipSpace(path ? path : "");
    bool baseIsSlash = strcmp(base, "/") == 0;
    if (*base == '\0' || baseIsSlash)
        rest = DropParentsAboveRoot(rest, baseIsSlash);
    ZString joined(base);
    joined << rest;
    Segments segments = ResolveInnerParents(DropDotSegments(Split(joined.String())));
    ResolveFinalParent(segments);
    return Join(segments);
}
