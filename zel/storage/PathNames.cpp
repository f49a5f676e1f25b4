/*
 * Builds and takes apart paths as plain text, asking the system only for the current folder.
 * Normalize makes the text absolute, splits it into components and joins those that remain, which
 * gives the form that Leaf and Parent expect: a leading slash, no doubled ones and none at the end
 * except in "/".
 */
#include "zel/storage/PathNames.h"

#include <unistd.h>

#include <cstring>
#include <vector>

#include "zel/storage/StorageDefs.h"

namespace PathNames {

namespace {

status_t CurrentFolder(std::string* out)
{
    std::vector<char> buffer(Z_PATH_NAME_LENGTH);
    if (!getcwd(buffer.data(), buffer.size()))
        return ZStatusFromErrno(errno);
    *out = buffer.data();
    return Z_OK;
}

// Appends the components of `text` to `parts`, resolving "." and "..".
status_t AddComponents(const std::string& text, std::vector<std::string>* parts)
{
    // The loop also runs for the empty piece after a final slash, which is dropped like that of a
    // doubled one. "/usr//lib/../bin/" leaves usr and bin.
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        std::string part = text.substr(start, end - start);
        if (part.size() >= size_t(Z_FILE_NAME_LENGTH))
            return Z_NAME_TOO_LONG;
        if (part == "..") {
            // A ".." at the root has nothing to take away and is ignored, so "/../a" becomes "/a".
            if (!parts->empty())
                parts->pop_back();
        } else if (!part.empty() && part != ".") {
            parts->push_back(std::move(part));
        }
        start = end + 1;
    }
    return Z_OK;
}

}  // namespace

status_t Normalize(const char* path, const char* leaf, std::string* out)
{
    if (!path || !*path || (leaf && leaf[0] == '/'))
        return Z_BAD_VALUE;
    std::string text = path;
    if (text[0] != '/') {
        std::string cwd;
        status_t status = CurrentFolder(&cwd);
        if (status != Z_OK)
            return status;
        text = cwd + "/" + text;
    }
    // The leaf is joined before normalising, so a ".." in it can climb out of `path`: "/a/b" with
    // "../c" gives "/a/c".
    if (leaf && *leaf)
        text += "/" + std::string(leaf);
    std::vector<std::string> parts;
    status_t status = AddComponents(text, &parts);
    if (status != Z_OK)
        return status;
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    if (result.empty())
        result = "/";
    // The limit applies to the normalised result, not to the text given, and `out` is left alone
    // on failure.
    if (result.size() >= size_t(Z_PATH_NAME_LENGTH))
        return Z_NAME_TOO_LONG;
    *out = std::move(result);
    return Z_OK;
}

std::string Leaf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Parent(const std::string& path, std::string* parent)
{
    if (path.empty() || path == "/")
        return false;
    // For "/a" the slash is at 0 and the parent is "/"; for "/a/b" it is at 2 and the parent is
    // "/a".
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return false;
    *parent = slash == 0 ? "/" : path.substr(0, slash);
    return true;
}

std::string Join(const std::string& dir, const std::string& name)
{
    if (dir.empty() || dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

bool IsValidLeaf(const char* name)
{
    return name && *name && strcmp(name, ".") != 0 && strcmp(name, "..") != 0 && !strchr(name, '/') &&
           strlen(name) < size_t(Z_FILE_NAME_LENGTH);
}

}  // namespace PathNames
