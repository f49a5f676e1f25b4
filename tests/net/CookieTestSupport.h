#pragma once
// Shared by the cookie tests: a fixture on the virtual clock with an empty cookie list, and
// short forms of Set and Add that take URL texts.

#include <string>

#include <gtest/gtest.h>

#include "foundation/URLParser.h"
#include "net/Cookie.h"
#include "tests/support/VirtualClock.h"

// The fixture's wall clock stands at 1,700,000,000 s (November 2023).
constexpr int64 kTestNow = 1'700'000'000;

class CookieTest : public VirtualClockTest {
protected:
    void SetUp() override
    {
        VirtualClockTest::SetUp();
        Cookie::DeleteAll();
        Cookie::SetPolicy(nullptr);
        Cookie::SetFilePath("");
    }
    void TearDown() override
    {
        Cookie::DeleteAll();
        Cookie::SetPolicy(nullptr);
        VirtualClockTest::TearDown();
    }

    static void Set(const char* url, const char* value)
    {
        URLParser parser;
        parser.SetURL(url);
        Cookie::Set(parser, value);
    }

    // The request line's cookies, without "Cookie: " and the line end; "" when none.
    static std::string Sent(const char* url)
    {
        URLParser parser;
        parser.SetURL(url);
        const std::string request = "GET / HTTP/1.1\r\n";
        ZString header(request.c_str());
        Cookie::Add(parser, header);
        std::string line = std::string(header.String()).substr(request.size());
        if (line.empty())
            return line;
        EXPECT_EQ(line.rfind("Cookie: ", 0), 0u) << line;
        EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
        return line.substr(8, line.size() - 10);
    }

    static int32 CountCookies()
    {
        int32 count = 0;
        for (Cookie* cookie = Cookie::First(); cookie != nullptr; cookie = cookie->NextCookie())
            count++;
        return count;
    }
};
