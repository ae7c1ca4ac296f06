#pragma once

#include "model/EngineRule.h"

#include <string>
#include <string_view>

// The address as the user means it, compared with the result links of a page read with a
// result rule: scheme and a leading "www." ignored on both sides, hosts without case and after
// IDN conversion, the address's path (where it has one beyond "/") a prefix of the link's.
namespace AddressMatch {

// An address taken apart once, for many links.
struct Wanted {
    std::string host;  // lower case, ASCII (IDN converted), without "www." and port
    std::string path;  // "" for none beyond "/"; escapes in one spelling
    std::string query; // compared under ExactAddress only
    bool hasQuery = false;
    AddressScope scope = AddressScope::DomainWithSubdomains;
    bool valid = false; // false: no host could be read; it matches nothing
};

// address as typed (UTF-8), with or without a scheme.
Wanted wanted(std::string_view address, AddressScope scope);
// Whether link (an absolute address, UTF-8) is the wanted address under its scope. A path
// ends at a segment: "/shop" takes "/shop/a" but not "/shopping". A query of the address counts
// under ExactAddress only.
bool matches(const Wanted &wanted, std::string_view link);
// The address as it is matched, the key of its history pair: host and path without scheme and
// "www." ("gartenmoebel-shop.de", "x.de/shop"), the host in lower case and in Unicode as a
// reader writes it ("müller.de" also for "xn--mller-kva.de"), the query under ExactAddress only;
// the address as typed where no host can be read.
std::string asMatched(std::string_view address, AddressScope scope);

} // namespace AddressMatch
