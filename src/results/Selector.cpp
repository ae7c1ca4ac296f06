#include "results/Selector.h"

#include "results/AsciiCase.h"

#include "results/ResultsText.h"

namespace {

bool isNameChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
           || u >= 0x80;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Names and classes are short: a loop of their own beats a call of memcmp.
bool sameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Whether the space-separated list holds word.
bool hasWord(std::string_view list, std::string_view word)
{
    std::size_t at = 0;
    while (at < list.size()) {
        while (at < list.size() && isBlank(list[at]))
            ++at;
        std::size_t end = at;
        while (end < list.size() && !isBlank(list[end]))
            ++end;
        if (end > at && sameText(list.substr(at, end - at), word))
            return true;
        at = end;
    }
    return false;
}

} // namespace

// The parser keeps the text and the place it reads at; a position in a message counts
// characters, not bytes, from 1.
class SelectorParser
{
public:
    SelectorParser(std::string_view text, std::string &error)
        : text_(text)
        , error_(error)
    {
    }

    bool parse(Selector &out)
    {
        skipBlanks();
        if (at_ == text_.size()) {
            error_ = ResultsText::selectorEmpty();
            return false;
        }
        for (;;) {
            Selector::Complex complex;
            if (!parseComplex(complex))
                return false;
            out.alternatives_.push_back(std::move(complex));
            if (at_ == text_.size())
                return true;
            // parseComplex stops only at the end or at a comma.
            ++at_;
            skipBlanks();
        }
    }

private:
    bool fail(std::string_view what)
    {
        error_ = ResultsText::selectorError(text_, what, position());
        return false;
    }
    std::size_t position() const
    {
        std::size_t n = 1;
        for (std::size_t i = 0; i < at_ && i < text_.size(); ++i)
            if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80)
                ++n;
        return n;
    }
    void skipBlanks()
    {
        while (at_ < text_.size() && isBlank(text_[at_]))
            ++at_;
    }
    bool name(std::string &out)
    {
        const std::size_t start = at_;
        while (at_ < text_.size() && isNameChar(text_[at_]))
            ++at_;
        if (at_ == start)
            return fail(ResultsText::Name);
        out.assign(text_.substr(start, at_ - start));
        return true;
    }

    bool parseComplex(Selector::Complex &complex)
    {
        bool child = false;
        for (;;) {
            Selector::Compound compound;
            compound.childOfNext = child;
            if (!parseCompound(compound))
                return false;
            complex.push_back(std::move(compound));
            const std::size_t before = at_;
            skipBlanks();
            if (at_ == text_.size() || text_[at_] == ',') {
                if (at_ < text_.size()) {
                    const std::size_t comma = at_;
                    ++at_;
                    skipBlanks();
                    if (at_ == text_.size())
                        return fail(ResultsText::Selector);
                    at_ = comma;
                }
                return true;
            }
            child = false;
            if (text_[at_] == '>') {
                child = true;
                ++at_;
                skipBlanks();
            } else if (at_ == before) {
                return fail(ResultsText::Selector);
            }
            if (at_ == text_.size())
                return fail(ResultsText::Selector);
        }
    }

    bool parseCompound(Selector::Compound &compound)
    {
        bool any = false;
        if (at_ < text_.size() && text_[at_] == '*') {
            ++at_;
            any = true;
        } else if (at_ < text_.size() && isNameChar(text_[at_])) {
            Selector::Simple s;
            s.kind = Selector::Simple::Kind::Type;
            if (!name(s.name))
                return false;
            s.name = asciiLowered(s.name);
            compound.has.push_back(std::move(s));
            any = true;
        }
        for (;;) {
            if (at_ == text_.size())
                break;
            const char c = text_[at_];
            if (c == ':') {
                const std::size_t colon = at_;
                ++at_;
                std::string pseudo;
                if (!name(pseudo))
                    return false;
                if (asciiLowered(pseudo) != "not" || at_ == text_.size() || text_[at_] != '(') {
                    at_ = colon;
                    error_ = ResultsText::selectorUnsupported(text_, ":" + pseudo, position());
                    return false;
                }
                ++at_;
                skipBlanks();
                Selector::Simple s;
                if (at_ < text_.size() && isNameChar(text_[at_])) {
                    s.kind = Selector::Simple::Kind::Type;
                    if (!name(s.name))
                        return false;
                    s.name = asciiLowered(s.name);
                } else if (!parseSimple(s, ResultsText::SimpleSelector)) {
                    return false;
                }
                skipBlanks();
                if (at_ == text_.size() || text_[at_] != ')')
                    return fail(ResultsText::CloseParen);
                ++at_;
                compound.hasNot.push_back(std::move(s));
                any = true;
                continue;
            }
            if (c != '#' && c != '.' && c != '[')
                break;
            Selector::Simple s;
            if (!parseSimple(s, ResultsText::SimpleSelector))
                return false;
            compound.has.push_back(std::move(s));
            any = true;
        }
        if (!any)
            return fail(ResultsText::Selector);
        return true;
    }

    // #id, .class or an attribute test.
    bool parseSimple(Selector::Simple &s, std::string_view expected)
    {
        if (at_ == text_.size())
            return fail(expected);
        const char c = text_[at_];
        if (c == '#' || c == '.') {
            ++at_;
            s.kind = c == '#' ? Selector::Simple::Kind::Id : Selector::Simple::Kind::Class;
            return name(s.name);
        }
        if (c != '[')
            return fail(expected);
        ++at_;
        skipBlanks();
        if (!name(s.name))
            return false;
        s.name = asciiLowered(s.name);
        skipBlanks();
        if (at_ == text_.size())
            return fail(ResultsText::CloseBracket);
        s.kind = Selector::Simple::Kind::Has;
        if (text_[at_] == ']') {
            ++at_;
            return true;
        }
        if (text_[at_] == '=') {
            s.kind = Selector::Simple::Kind::Equals;
            ++at_;
        } else if ((text_[at_] == '^' || text_[at_] == '*') && at_ + 1 < text_.size() && text_[at_ + 1] == '=') {
            s.kind = text_[at_] == '^' ? Selector::Simple::Kind::Begins : Selector::Simple::Kind::Contains;
            at_ += 2;
        } else {
            return fail(ResultsText::CloseBracket);
        }
        skipBlanks();
        if (at_ == text_.size())
            return fail(ResultsText::Value);
        if (text_[at_] == '"' || text_[at_] == '\'') {
            const char quote = text_[at_];
            const std::size_t end = text_.find(quote, at_ + 1);
            if (end == std::string_view::npos) {
                at_ = text_.size();
                return fail(ResultsText::CloseQuote);
            }
            s.value.assign(text_.substr(at_ + 1, end - at_ - 1));
            at_ = end + 1;
        } else if (!name(s.value)) {
            return false;
        }
        skipBlanks();
        if (at_ == text_.size() || text_[at_] != ']')
            return fail(ResultsText::CloseBracket);
        ++at_;
        return true;
    }

    std::string_view text_;
    std::string &error_;
    std::size_t at_ = 0;
};

Selector Selector::parse(std::string_view text, std::string &error)
{
    error.clear();
    Selector out;
    SelectorParser parser(text, error);
    if (!parser.parse(out))
        return Selector();
    return out;
}

// The attribute tests, apart from the type, id and class tests that most selectors are made of.
bool Selector::attributeMatches(const Simple &simple, const ElementStack::Element &e)
{
    std::string_view value;
    bool has = false;
    if (simple.name == "id") {
        has = e.hasId;
        value = e.id;
    } else if (simple.name == "class") {
        has = e.hasClass;
        value = e.classes;
    } else {
        has = e.attribute(simple.name, value);
    }
    if (!has)
        return false;
    switch (simple.kind) {
    case Simple::Kind::Has:
        return true;
    case Simple::Kind::Equals:
        return value == simple.value;
    case Simple::Kind::Begins:
        return !simple.value.empty() && value.substr(0, simple.value.size()) == simple.value;
    case Simple::Kind::Contains:
        return !simple.value.empty() && value.find(simple.value) != std::string_view::npos;
    default:
        return false;
    }
}

inline bool Selector::simpleMatches(const Simple &simple, const ElementStack::Element &e)
{
    // Type and class tests first, without a jump table: selectors are made of them.
    if (simple.kind == Simple::Kind::Type)
        return sameText(e.tag, simple.name);
    if (simple.kind == Simple::Kind::Class) {
        // A class attribute no longer than the class is that class alone or holds it not at all.
        if (!e.hasClass || e.classes.size() < simple.name.size())
            return false;
        return e.classes.size() == simple.name.size() ? sameText(e.classes, simple.name)
                                                      : hasWord(e.classes, simple.name);
    }
    if (simple.kind == Simple::Kind::Id)
        return e.hasId && sameText(e.id, simple.name);
    return attributeMatches(simple, e);
}

inline bool Selector::compoundMatches(const Compound &compound, const ElementStack::Element &e)
{
    for (const Simple &s : compound.has)
        if (!simpleMatches(s, e))
            return false;
    for (const Simple &s : compound.hasNot)
        if (simpleMatches(s, e))
            return false;
    return true;
}

// The parts before part, whose own compound matched the element after chain[0..count), against
// those ancestors, right to left. Parts joined by > in a loop: only a descendant combinator tries
// more than one ancestor.
bool Selector::ancestorsMatch(const Complex &complex, std::size_t part, const ElementStack::Element *const *chain,
                              std::size_t count)
{
    while (complex[part].childOfNext) {
        if (count == 0 || !compoundMatches(complex[part - 1], *chain[count - 1]))
            return false;
        --count;
        if (--part == 0)
            return true;
    }
    for (std::size_t i = count; i > 0; --i) {
        if (compoundMatches(complex[part - 1], *chain[i - 1])
            && (part == 1 || ancestorsMatch(complex, part - 1, chain, i - 1)))
            return true;
    }
    return false;
}

bool Selector::matches(const ElementStack::Element &element,
                       const std::vector<const ElementStack::Element *> &ancestors) const
{
    for (const Complex &complex : alternatives_) {
        const std::size_t last = complex.size() - 1;
        if (compoundMatches(complex[last], element)
            && (last == 0 || ancestorsMatch(complex, last, ancestors.data(), ancestors.size())))
            return true;
    }
    return false;
}

bool Selector::matchesAt(const std::vector<const ElementStack::Element *> &chain, std::size_t index) const
{
    if (index >= chain.size())
        return false;
    for (const Complex &complex : alternatives_) {
        const std::size_t last = complex.size() - 1;
        if (compoundMatches(complex[last], *chain[index])
            && (last == 0 || ancestorsMatch(complex, last, chain.data(), index)))
            return true;
    }
    return false;
}
