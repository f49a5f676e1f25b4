#pragma once
// Reading one header line back out of the bytes of a recorded request.

#include <string>

// The whole "Name: value" line of the first header of that name, or "" when there is none.
inline std::string HeaderLine(const std::string& request, const std::string& name)
{
    const size_t at = request.find("\r\n" + name + ": ");
    if (at == std::string::npos)
        return "";
    return request.substr(at + 2, request.find("\r\n", at + 2) - at - 2);
}
