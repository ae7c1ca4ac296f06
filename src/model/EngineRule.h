#pragma once

#include <QString>

#include <cstdint>

// An engine row's own result rule, as CSS selectors; an empty part leaves that part to the
// built-in rule of the row's host.
struct EngineRuleText {
    QString result;    // the result link ("Ergebnis=")
    QString skip;      // blocks that are no results ("Auslassen=")
    QString noResults; // what marks a page without results ("KeineErgebnisse=")

    bool isEmpty() const { return result.isEmpty() && skip.isEmpty() && noResults.isEmpty(); }
    friend bool operator==(const EngineRuleText &a, const EngineRuleText &b)
    {
        return a.result == b.result && a.skip == b.skip && a.noResults == b.noResults;
    }
    friend bool operator!=(const EngineRuleText &a, const EngineRuleText &b) { return !(a == b); }
};

// How the address is compared with a result link on rows read with a result rule.
enum class AddressScope : std::uint8_t {
    DomainWithSubdomains, // "Domain mit Subdomains"
    DomainOnly,           // "nur diese Domain"
    ExactAddress,         // "genaue Adresse"
};
