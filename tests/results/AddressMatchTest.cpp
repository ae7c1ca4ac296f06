#include "results/AddressMatch.h"

#include <gtest/gtest.h>

namespace {

constexpr AddressScope kSub = AddressScope::DomainWithSubdomains;
constexpr AddressScope kDomain = AddressScope::DomainOnly;
constexpr AddressScope kExact = AddressScope::ExactAddress;

struct MatchCase {
    const char *address;
    AddressScope scope;
    const char *link;
    bool matches;
};

void PrintTo(const MatchCase &c, std::ostream *os)
{
    *os << '"' << c.address << "\" scope " << int(c.scope) << " link \"" << c.link << '"';
}

class AddressMatches : public testing::TestWithParam<MatchCase>
{};

TEST_P(AddressMatches, TakesTheLinkAsTheUserMeansTheAddress)
{
    const MatchCase &c = GetParam();
    EXPECT_EQ(AddressMatch::matches(AddressMatch::wanted(c.address, c.scope), c.link), c.matches);
}

const MatchCase kSchemesAndHosts[] = {
    {"x.de", kSub, "http://x.de/", true},
    {"x.de", kSub, "https://x.de/a.html", true},
    {"http://www.x.de/", kSub, "https://x.de/", true},
    {"https://X.DE/", kSub, "http://www.x.de/impressum", true},
    {"x.de", kSub, "HTTPS://WWW.X.DE", true},
    {"  x.de  ", kSub, "http://x.de/", true},
    {"//x.de", kSub, "http://x.de/", true},
    {"x.de", kSub, "http://y.de/", false},
    {"x.de", kSub, "http://ax.de/", false},
    {"x.de", kSub, "http://x.de.evil.com/", false},
    {"x.de", kSub, "http://evil.com/?u=http://x.de/", false},
    {"x.de", kSub, "http://evil.com/x.de", false},
    {"x.de", kSub, "http://x.de@evil.com/", false},
    {"x.de", kSub, "http://user:pass@x.de/", true},
    {"anna@x.de", kSub, "http://x.de/", true},
    {"x.de:8080", kSub, "http://x.de/", true},
    {"x.de", kSub, "http://x.de:8443/a", true},
    {"x.de.", kSub, "http://x.de/", true},
    {"x.de", kSub, "http://www.x.de./", true},
    {"x.de", kSub, "mailto:info@x.de", false},
    {"x.de", kSub, "x.de/relative", false},
    {"x.de", kSub, "ftp://x.de/datei", true},
    // "www.de" is a domain of its own; read as "de" it would take every German link.
    {"www.de", kSub, "http://x.de/", false},
    {"www.de", kSub, "http://www.de/", true},
    {"[::1]:8080", kSub, "http://[::1]/", true},
    {"127.0.0.1", kSub, "http://127.0.0.1:80/a", true},
};
INSTANTIATE_TEST_SUITE_P(SchemesHostsPorts, AddressMatches, testing::ValuesIn(kSchemesAndHosts));

const MatchCase kIdn[] = {
    {"müller.de", kSub, "http://xn--mller-kva.de/", true},
    {"xn--mller-kva.de", kSub, "https://www.müller.de/", true},
    {"MÜLLER.de", kSub, "http://XN--MLLER-KVA.DE/", true},
    {"müller.de", kSub, "http://muller.de/", false},
    {"straße.de", kSub, "http://strasse.de/", false},
    {"straße.de", kSub, "http://xn--strae-oqa.de/", true},
    {"shop.müller.de", kSub, "http://shop.xn--mller-kva.de/", true},
};
INSTANTIATE_TEST_SUITE_P(Idn, AddressMatches, testing::ValuesIn(kIdn));

const MatchCase kPaths[] = {
    {"x.de/shop", kSub, "http://x.de/shop", true},
    {"x.de/shop", kSub, "http://x.de/shop/", true},
    {"x.de/shop", kSub, "http://x.de/shop/a.html", true},
    {"x.de/shop", kSub, "http://x.de/shop?id=1", true},
    {"x.de/shop", kSub, "http://x.de/shop#oben", true},
    {"x.de/shop", kSub, "http://x.de/shopping", false},
    {"x.de/shop", kSub, "http://x.de/", false},
    {"x.de/shop", kSub, "http://x.de", false},
    {"x.de/shop", kSub, "http://x.de/Shop", false},
    {"x.de/shop", kSub, "http://x.de/a/shop", false},
    {"x.de/shop/", kSub, "http://x.de/shop/", true},
    {"x.de/shop/", kSub, "http://x.de/shop/a", true},
    {"x.de/shop/", kSub, "http://x.de/shop", true},
    {"x.de/shop/", kSub, "http://x.de/shopping", false},
    {"x.de/shop/", kSub, "http://x.de/sho", false},
    {"x.de/", kSub, "http://x.de/irgendwo", true},
    {"x.de/a/b", kSub, "http://x.de/a/b/c", true},
    {"x.de/a/b", kSub, "http://x.de/a/bc", false},
    // Escapes of unreserved characters are the characters; other escapes are kept apart.
    {"x.de/%7Eanna", kSub, "http://x.de/~anna/", true},
    {"x.de/~anna", kSub, "http://x.de/%7eanna", true},
    {"x.de/m%C3%BCller", kSub, "http://x.de/müller", true},
    {"x.de/müller", kSub, "http://x.de/m%c3%bcller/x", true},
    {"x.de/a%2Fb", kSub, "http://x.de/a/b", false},
    {"x.de/a%2fb", kSub, "http://x.de/a%2Fb", true},
    {"x.de/a b", kSub, "http://x.de/a%20b", true},
    {"x.de/100%", kSub, "http://x.de/100%25", true},
    {"x.de/%%66", kSub, "http://x.de/%25f", true},
    // The query of the address is no part of a prefix.
    {"x.de/shop?id=1", kSub, "http://x.de/shop?id=2", true},
};
INSTANTIATE_TEST_SUITE_P(Paths, AddressMatches, testing::ValuesIn(kPaths));

const MatchCase kScopes[] = {
    {"x.de", kSub, "http://shop.x.de/", true},
    {"x.de", kSub, "http://www.shop.x.de/", true},
    {"www.x.de", kSub, "http://shop.x.de/", true},
    {"shop.x.de", kSub, "http://x.de/", false},
    {"x.de", kDomain, "http://x.de/a", true},
    {"x.de", kDomain, "http://www.x.de/a", true},
    {"www.x.de", kDomain, "http://x.de/a", true},
    {"x.de", kDomain, "http://shop.x.de/", false},
    {"shop.x.de", kDomain, "http://shop.x.de/a", true},
    {"x.de/shop", kDomain, "http://x.de/shop/a", true},
    {"x.de/shop", kDomain, "http://shop.x.de/shop", false},
    {"x.de", kExact, "http://x.de/", true},
    {"x.de", kExact, "https://www.x.de", true},
    {"x.de", kExact, "http://x.de/a", false},
    {"x.de", kExact, "http://shop.x.de/", false},
    {"x.de", kExact, "http://x.de/?ref=1", true},
    {"x.de/shop", kExact, "http://x.de/shop/", true},
    {"x.de/shop/", kExact, "http://x.de/shop", true},
    {"x.de/shop", kExact, "http://x.de/shop/a", false},
    {"x.de/shop", kExact, "http://x.de/shop#oben", true},
    {"x.de/shop?id=1", kExact, "http://x.de/shop?id=1", true},
    {"x.de/shop?id=1", kExact, "http://x.de/shop/?id=1", true},
    {"x.de/shop?id=1", kExact, "http://x.de/shop?id=2", false},
    {"x.de/shop?id=1", kExact, "http://x.de/shop", false},
    {"x.de/shop?id=1&a=2", kExact, "http://x.de/shop?a=2&id=1", false},
};
INSTANTIATE_TEST_SUITE_P(Scopes, AddressMatches, testing::ValuesIn(kScopes));

// Nothing with no host in it matches anything, even a link that has none either.
const MatchCase kGarbage[] = {
    {"", kSub, "http://x.de/", false},
    {"http://", kSub, "http://x.de/", false},
    {"::::", kSub, "http://x.de/", false},
    {"/shop", kSub, "http://x.de/shop", false},
    {"x.de:abc", kSub, "http://x.de/", false},
    {"x de", kSub, "http://x de/", false},
    {"[::1", kSub, "http://[::1]/", false},
    {"[::1]x", kSub, "http://[::1]/", false},
    {"\u00a0x.de", kSub, "http://x.de/", false},
    {"x.de", kSub, "http://x\uff0ede/", true},
    {"x.de", kSub, "http://x\uff3b.de/", false},
    {"[::1]:x", kSub, "http://[::1]/", false},
    {"", kSub, "", false},
    {"http://", kSub, "http://", false},
    {"x.de", kSub, "", false},
    {"x.de", kSub, "http://", false},
    {"x.de", kSub, "::::", false},
    {"x.de", kSub, "http://:80/", false},
    {"x.de", kSub, "http://[x.de]/", false},
    {"x.de", kSub, "http://x..de/", false},
    {"x..de", kSub, "http://x..de/", false},
    {".x.de", kSub, "http://.x.de/", false},
    {"x.de", kExact, "http://x.de:/", true},
};
INSTANTIATE_TEST_SUITE_P(Garbage, AddressMatches, testing::ValuesIn(kGarbage));

struct KeyCase {
    const char *address;
    AddressScope scope;
    const char *key;
};

void PrintTo(const KeyCase &c, std::ostream *os)
{
    *os << '"' << c.address << "\" scope " << int(c.scope);
}

class AddressAsMatched : public testing::TestWithParam<KeyCase>
{};

TEST_P(AddressAsMatched, GivesTheKeyOfTheHistoryPair)
{
    EXPECT_EQ(AddressMatch::asMatched(GetParam().address, GetParam().scope), GetParam().key);
    // The history window hands the key back to the address field: run again, it is the same pair.
    EXPECT_EQ(AddressMatch::asMatched(GetParam().key, GetParam().scope), GetParam().key);
}

const KeyCase kKeys[] = {
    {"http://www.Gartenmoebel-Shop.de/", kSub, "gartenmoebel-shop.de"},
    {"gartenmoebel-shop.de", kSub, "gartenmoebel-shop.de"},
    {"x.de/shop/", kSub, "x.de/shop"},
    {"https://anna:geheim@X.de:8443/Shop/?id=1#oben", kSub, "x.de/Shop"},
    {"x.de/shop?id=1", kDomain, "x.de/shop"},
    {"x.de/shop/?id=1", kExact, "x.de/shop?id=1"},
    {"x.de.", kExact, "x.de"},
    {"xn--mller-kva.de", kSub, "müller.de"},
    {"http://WWW.MÜLLER.DE/", kSub, "müller.de"},
    {"müller.de/m%C3%BCsli", kSub, "müller.de/müsli"},
    {"x.de/%7eanna/a%2fb", kSub, "x.de/~anna/a%2Fb"},
    {"x.de/%FF", kSub, "x.de/%FF"},
    {"x.de/%%66", kSub, "x.de/%25f"},
    {"www.de", kSub, "www.de"},
    {"www.www.x.de", kSub, "x.de"},
    {"x.de//", kSub, "x.de"},
    // Not the IDN it seems (a capital "Ü" inside): kept as written, so it reads back the same.
    {"xn--mller-2pa.de", kSub, "xn--mller-2pa.de"},
    {"xn--a.de", kSub, "xn--a.de"},
    {"", kSub, ""},
    {"http://", kSub, "http://"},
    {"::::", kSub, "::::"},
    {" Mein Shop ", kSub, " Mein Shop "},
};
INSTANTIATE_TEST_SUITE_P(Spellings, AddressAsMatched, testing::ValuesIn(kKeys));

} // namespace
