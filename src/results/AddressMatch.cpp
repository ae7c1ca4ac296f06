#include "results/AddressMatch.h"

namespace AddressMatch {

Wanted wanted(std::string_view, AddressScope scope)
{
    Wanted w;
    w.scope = scope;
    return w;
}

bool matches(const Wanted &, std::string_view)
{
    return false;
}

std::string asMatched(std::string_view address, AddressScope)
{
    return std::string(address);
}

} // namespace AddressMatch
