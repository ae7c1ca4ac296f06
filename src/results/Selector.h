#pragma once

#include "results/ElementStack.h"

#include <string>
#include <string_view>
#include <vector>

// A CSS selector of a subset that picks elements by themselves and their ancestors: type (or *),
// #id, .class, [attr], [attr=v], [attr^=v], [attr*=v], the descendant and > child combinators,
// :not() of one simple selector, and lists with ",". Ids and classes are known for every element;
// other attributes only for the elements whose attributes the open elements keep (links and the
// other formatting elements). Names of types and attributes are matched in lower case.
class Selector
{
public:
    Selector() = default;
    // The selector, or an empty one with error set (a ResultsText message).
    static Selector parse(std::string_view text, std::string &error);

    bool empty() const { return alternatives_.empty(); }
    // Whether element, with its ancestors from the root, matches.
    bool matches(const ElementStack::Element &element,
                 const std::vector<const ElementStack::Element *> &ancestors) const;
    // Whether chain[index] matches, chain[0..index) being its ancestors.
    bool matchesAt(const std::vector<const ElementStack::Element *> &chain, std::size_t index) const;

private:
    struct Simple {
        enum class Kind { Type, Id, Class, Has, Equals, Begins, Contains } kind = Kind::Type;
        std::string name;
        std::string value;
    };
    struct Compound {
        std::vector<Simple> has;
        std::vector<Simple> hasNot;
        bool childOfNext = false; // joined to the compound before it by >
    };
    using Complex = std::vector<Compound>; // the subject last

    static bool simpleMatches(const Simple &simple, const ElementStack::Element &e);
    static bool attributeMatches(const Simple &simple, const ElementStack::Element &e);
    static bool compoundMatches(const Compound &compound, const ElementStack::Element &e);
    static bool ancestorsMatch(const Complex &complex, std::size_t part, const ElementStack::Element *const *chain,
                               std::size_t count);

    friend class SelectorParser;
    std::vector<Complex> alternatives_;
};
