#include "results/AddressMatch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

// The input is an address, a line break and a link. Under every scope: the key of the address
// is its own key (the history hands it back to the address field), and an address that matches
// nothing matches no link.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string_view address = input.substr(0, newline);
    const std::string_view link = newline == std::string_view::npos ? input : input.substr(newline + 1);
    for (AddressScope scope :
         {AddressScope::DomainWithSubdomains, AddressScope::DomainOnly, AddressScope::ExactAddress}) {
        const AddressMatch::Wanted wanted = AddressMatch::wanted(address, scope);
        const bool matched = AddressMatch::matches(wanted, link);
        if (matched && !wanted.valid)
            std::abort();
        // What the exact address takes, the domain takes, and a domain with subdomains takes too.
        if (matched && scope != AddressScope::DomainWithSubdomains
            && !AddressMatch::matches(AddressMatch::wanted(address, AddressScope::DomainWithSubdomains), link))
            std::abort();
        const std::string key = AddressMatch::asMatched(address, scope);
        if (AddressMatch::asMatched(key, scope) != key)
            std::abort();
        if (!wanted.valid && key != address)
            std::abort();
    }
    return 0;
}
