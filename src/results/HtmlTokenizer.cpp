#include "results/HtmlTokenizer.h"

#include "results/HtmlTokenizerRead.h"

#include <iterator>

namespace Html {

namespace {

struct NamedReference {
    std::string_view name;
    std::string_view value;
};

constexpr NamedReference kNamedReferences[] = {
#include "results/NamedReferences.inc"
};

// What a numeric reference to 0x80-0x9F means (the bytes of Windows-1252), and the two others
// that the replacement table names; the rest of 0x80-0x9F stays as it is.
constexpr char16_t kC1[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                              0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                              0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::size_t utf8(char32_t c, char *out)
{
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

// The longest name of the table that the text at from begins with.
const NamedReference *longestName(const char *from, const char *end)
{
    const NamedReference *lo = std::begin(kNamedReferences);
    const NamedReference *hi = std::end(kNamedReferences);
    const NamedReference *best = nullptr;
    // Every name in [lo, hi) begins with the k bytes read so far; the names are at most 32 long.
    for (std::size_t k = 0; from + k < end && lo < hi; ++k) {
        const char c = from[k];
        lo = std::lower_bound(lo, hi, c,
                              [k](const NamedReference &r, char ch) { return r.name.size() <= k || r.name[k] < ch; });
        hi = std::upper_bound(lo, hi, c, [k](char ch, const NamedReference &r) { return ch < r.name[k]; });
        if (lo < hi && lo->name.size() == k + 1)
            best = lo;
        if (c == ';')
            break;
    }
    return best;
}

} // namespace

const std::string_view *StartTag::value(std::string_view wanted) const
{
    for (std::size_t i = 0; i < attributeCount; ++i) {
        if (attributes[i].name == wanted)
            return &attributes[i].value;
    }
    return nullptr;
}

TextModel textModelOf(std::string_view n)
{
    switch (n.size()) {
    case 3:
        return n == "xmp" ? TextModel::Rawtext : TextModel::Markup;
    case 5:
        return n == "title" ? TextModel::Rcdata : n == "style" ? TextModel::Rawtext : TextModel::Markup;
    case 6:
        return n == "iframe" ? TextModel::Rawtext : n == "script" ? TextModel::ScriptData : TextModel::Markup;
    case 7:
        return n == "noembed" ? TextModel::Rawtext : TextModel::Markup;
    case 8:
        return n == "textarea" ? TextModel::Rcdata : n == "noframes" ? TextModel::Rawtext : TextModel::Markup;
    case 9:
        return n == "plaintext" ? TextModel::Plaintext : TextModel::Markup;
    default:
        return TextModel::Markup;
    }
}

void HtmlTokenizer::appendOwned(Piece &piece, std::string_view bytes)
{
    if (!piece.inBuffer) {
        // Only the piece being read can grow, so it is always the tail of the buffer.
        const auto at = std::uint32_t(buffer_.size());
        buffer_.append(base_ + piece.offset, piece.length);
        piece.offset = at;
        piece.inBuffer = true;
    }
    buffer_.append(bytes.data(), bytes.size());
    piece.length += std::uint32_t(bytes.size());
}

void HtmlTokenizer::appendLower(Piece &piece, const char *from, std::size_t n)
{
    std::size_t i = 0;
    while (i < n && !(cls(from[i]) & kUpper))
        ++i;
    if (i == n) {
        appendRaw(piece, from, n);
        return;
    }
    appendOwned(piece, std::string_view(from, i));
    for (; i < n; ++i)
        buffer_.push_back(lower(from[i]));
    piece.length = std::uint32_t(buffer_.size() - piece.offset);
}

const char *HtmlTokenizer::reference(const char *from, bool inAttribute)
{
    if (from >= end_)
        return from;
    if (*from == '#') {
        const char *p = from + 1;
        const bool hex = p < end_ && (*p == 'x' || *p == 'X');
        if (hex)
            ++p;
        const char *digits = p;
        char32_t value = 0;
        for (; p < end_ && (cls(*p) & (hex ? kHex : kDigit)); ++p) {
            const char c = *p;
            const unsigned digit = (cls(c) & kDigit) ? unsigned(c - '0') : unsigned(lower(c) - 'a' + 10);
            value = std::min<char32_t>(value * (hex ? 16 : 10) + digit, 0x110000);
        }
        if (p == digits)
            return from;
        if (p < end_ && *p == ';')
            ++p;
        if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
            value = 0xFFFD;
        else if (value >= 0x80 && value <= 0x9F)
            value = kC1[value - 0x80];
        referenceText_ = std::string_view(reference_, utf8(value, reference_));
        return p;
    }
    const NamedReference *match = longestName(from, end_);
    if (match == nullptr)
        return from;
    const char *after = from + match->name.size();
    // In an attribute, "&copy=" and "&copyx" without ';' are left as they stand: old pages put
    // such parameters into query strings.
    if (inAttribute && match->name.back() != ';' && after < end_ && (isAlnum(*after) || *after == '='))
        return from;
    referenceText_ = match->value;
    return after;
}

void HtmlTokenizer::appendBefore(Piece &piece, const char *at, std::string_view literal)
{
    // What a comment state appends is mostly the bytes just read; after a NUL it is not.
    if (std::size_t(at - base_) >= literal.size()
        && std::memcmp(at - literal.size(), literal.data(), literal.size()) == 0)
        appendRaw(piece, at - literal.size(), literal.size());
    else
        appendOwned(piece, literal);
}

void HtmlTokenizer::keepFirstAttributes()
{
    const std::size_t n = pending_.size();
    // Grown, never shrunk: the vector's slots are overwritten, not made anew for each tag.
    if (attributes_.size() < n)
        attributes_.resize(n);
    if (n <= 16) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::string_view name = view(pending_[i].name);
            bool repeated = false;
            for (std::size_t j = 0; j < kept && !repeated; ++j) {
                const std::string_view other = attributes_[j].name;
                repeated = other.size() == name.size() && other[0] == name[0]
                           && std::memcmp(other.data(), name.data(), name.size()) == 0;
            }
            if (!repeated)
                attributes_[kept++] = {name, view(pending_[i].value)};
        }
        attributeCount_ = kept;
        return;
    }
    // Many attributes: sorted by name, the first of each name is the first of its run.
    attributes_.clear();
    order_.resize(n);
    for (std::uint32_t i = 0; i < n; ++i)
        order_[i] = i;
    std::stable_sort(order_.begin(), order_.end(), [this](std::uint32_t a, std::uint32_t b) {
        return view(pending_[a].name) < view(pending_[b].name);
    });
    std::vector<bool> keep(n, false);
    for (std::size_t i = 0; i < n; ++i)
        keep[order_[i]] = i == 0 || view(pending_[order_[i]].name) != view(pending_[order_[i - 1]].name);
    for (std::size_t i = 0; i < n; ++i) {
        if (keep[i])
            attributes_.push_back({view(pending_[i].name), view(pending_[i].value)});
    }
    attributeCount_ = attributes_.size();
}

void HtmlTokenizer::read(std::string_view page, TokenSink &sink)
{
    readFor(page, sink);
}

} // namespace Html
