#pragma once
// The content-filter rules of a layout case: NAME.rules beside NAME.html, one rule a line,
// "site|filter|tag|attribute|action". A case with rules is rendered with filtering on and
// those rules as the whole list; the render-text tool and the case test read them alike.

#include <fstream>
#include <string>
#include <vector>

#include "document/AdFilter.h"
#include "document/AdFilterList.h"
#include "document/DocumentServices.h"

struct CaseFilterRule {
    std::string fields[5];
};

inline std::vector<CaseFilterRule>& CaseFilterRules()
{
    static std::vector<CaseFilterRule> rules;
    return rules;
}

// Reads the case's rules and sets the services to apply them; false (services untouched)
// when the case has none.
inline bool UseCaseFilterRules(const std::string& htmlPath, DocumentServices& services)
{
    std::string path = htmlPath.substr(0, htmlPath.rfind('.')) + ".rules";
    std::ifstream file(path);
    if (!file)
        return false;
    CaseFilterRules().clear();
    for (std::string line; std::getline(file, line);) {
        CaseFilterRule rule;
        size_t start = 0;
        for (std::string& field : rule.fields) {
            size_t end = std::min(line.find('|', start), line.size());
            field = start < line.size() ? line.substr(start, end - start) : "";
            start = end + 1;
        }
        CaseFilterRules().push_back(rule);
    }
    services.getBoolPreference = [](const char* key, bool fallback) {
        return std::string(key) == "FilterEnabled" ? true : fallback;
    };
    services.buildFilterList = [](const char* host) -> ContentFilter* {
        auto* list = new AdFilterList;
        for (const CaseFilterRule& rule : CaseFilterRules()) {
            if (AdFilter::MatchHostName(host, rule.fields[0].c_str())) {
                list->AddRule(new AdFilter(rule.fields[0].c_str(), rule.fields[1].c_str(), rule.fields[2].c_str(),
                    rule.fields[3].c_str(), rule.fields[4].c_str()));
            }
        }
        return list;
    };
    return true;
}
