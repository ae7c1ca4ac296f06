#include "results/ElementStack.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

// The tags the rules tell apart; every other is kOther.
enum Kind : std::uint16_t {
    kOther,
    kA,
    kAddress,
    kAnnotationXml,
    kApplet,
    kArea,
    kArticle,
    kAside,
    kB,
    kBase,
    kBasefont,
    kBgsound,
    kBig,
    kBlockquote,
    kBody,
    kBr,
    kButton,
    kCaption,
    kCenter,
    kCode,
    kCol,
    kColgroup,
    kCommand,
    kDd,
    kDesc,
    kDetails,
    kDialog,
    kDir,
    kDiv,
    kDl,
    kDt,
    kEm,
    kEmbed,
    kFieldset,
    kFigcaption,
    kFigure,
    kFont,
    kFooter,
    kForeignObject,
    kForm,
    kFrame,
    kFrameset,
    kH1,
    kH2,
    kH3,
    kH4,
    kH5,
    kH6,
    kHead,
    kHeader,
    kHgroup,
    kHr,
    kHtml,
    kI,
    kIframe,
    kImage,
    kImg,
    kInput,
    kIsindex,
    kKeygen,
    kLi,
    kLink,
    kListing,
    kMain,
    kMalignmark,
    kMarquee,
    kMath,
    kMenu,
    kMeta,
    kMglyph,
    kMi,
    kMn,
    kMo,
    kMs,
    kMtext,
    kNav,
    kNobr,
    kNoembed,
    kNoframes,
    kNoscript,
    kObject,
    kOl,
    kOptgroup,
    kOption,
    kP,
    kParam,
    kPlaintext,
    kPre,
    kRp,
    kRt,
    kRuby,
    kS,
    kScript,
    kSection,
    kSelect,
    kSmall,
    kSource,
    kSpan,
    kStrike,
    kStrong,
    kStyle,
    kSub,
    kSummary,
    kSup,
    kSvg,
    kTable,
    kTbody,
    kTd,
    kTextarea,
    kTfoot,
    kTh,
    kThead,
    kTitle,
    kTr,
    kTrack,
    kTt,
    kU,
    kUl,
    kVar,
    kWbr,
    kXmp,
    kKindCount
};

struct Name {
    std::string_view name;
    Kind kind;
};

// clang-format off
constexpr Name kNames[] = {
    {"a", kA}, {"address", kAddress}, {"annotation-xml", kAnnotationXml}, {"applet", kApplet}, {"area", kArea},
    {"article", kArticle}, {"aside", kAside}, {"b", kB}, {"base", kBase}, {"basefont", kBasefont},
    {"bgsound", kBgsound}, {"big", kBig}, {"blockquote", kBlockquote}, {"body", kBody}, {"br", kBr},
    {"button", kButton}, {"caption", kCaption}, {"center", kCenter}, {"code", kCode}, {"col", kCol},
    {"colgroup", kColgroup}, {"command", kCommand}, {"dd", kDd}, {"desc", kDesc}, {"details", kDetails},
    {"dialog", kDialog}, {"dir", kDir}, {"div", kDiv}, {"dl", kDl}, {"dt", kDt}, {"em", kEm}, {"embed", kEmbed},
    {"fieldset", kFieldset}, {"figcaption", kFigcaption}, {"figure", kFigure}, {"font", kFont},
    {"footer", kFooter}, {"foreignobject", kForeignObject}, {"form", kForm}, {"frame", kFrame},
    {"frameset", kFrameset}, {"h1", kH1}, {"h2", kH2}, {"h3", kH3}, {"h4", kH4}, {"h5", kH5}, {"h6", kH6},
    {"head", kHead}, {"header", kHeader}, {"hgroup", kHgroup}, {"hr", kHr}, {"html", kHtml}, {"i", kI},
    {"iframe", kIframe}, {"image", kImage}, {"img", kImg}, {"input", kInput}, {"isindex", kIsindex},
    {"keygen", kKeygen}, {"li", kLi}, {"link", kLink}, {"listing", kListing}, {"main", kMain},
    {"malignmark", kMalignmark}, {"marquee", kMarquee}, {"math", kMath}, {"menu", kMenu}, {"meta", kMeta},
    {"mglyph", kMglyph}, {"mi", kMi}, {"mn", kMn}, {"mo", kMo}, {"ms", kMs}, {"mtext", kMtext}, {"nav", kNav},
    {"nobr", kNobr}, {"noembed", kNoembed}, {"noframes", kNoframes}, {"noscript", kNoscript},
    {"object", kObject}, {"ol", kOl}, {"optgroup", kOptgroup}, {"option", kOption}, {"p", kP},
    {"param", kParam}, {"plaintext", kPlaintext}, {"pre", kPre}, {"rp", kRp}, {"rt", kRt}, {"ruby", kRuby},
    {"s", kS}, {"script", kScript}, {"section", kSection}, {"select", kSelect}, {"small", kSmall},
    {"source", kSource}, {"span", kSpan}, {"strike", kStrike}, {"strong", kStrong}, {"style", kStyle},
    {"sub", kSub}, {"summary", kSummary}, {"sup", kSup}, {"svg", kSvg}, {"table", kTable}, {"tbody", kTbody},
    {"td", kTd}, {"textarea", kTextarea}, {"tfoot", kTfoot}, {"th", kTh}, {"thead", kThead},
    {"title", kTitle}, {"tr", kTr}, {"track", kTrack}, {"tt", kTt}, {"u", kU}, {"ul", kUl}, {"var", kVar},
    {"wbr", kWbr}, {"xmp", kXmp},
};

// svg's element names in their own case, as a browser's tree holds them.
constexpr std::pair<std::string_view, std::string_view> kSvgNames[] = {
    {"altglyph", "altGlyph"}, {"altglyphdef", "altGlyphDef"}, {"altglyphitem", "altGlyphItem"},
    {"animatecolor", "animateColor"}, {"animatemotion", "animateMotion"}, {"animatetransform", "animateTransform"},
    {"clippath", "clipPath"}, {"feblend", "feBlend"}, {"fecolormatrix", "feColorMatrix"},
    {"fecomponenttransfer", "feComponentTransfer"}, {"fecomposite", "feComposite"},
    {"feconvolvematrix", "feConvolveMatrix"}, {"fediffuselighting", "feDiffuseLighting"},
    {"fedisplacementmap", "feDisplacementMap"}, {"fedistantlight", "feDistantLight"}, {"feflood", "feFlood"},
    {"fefunca", "feFuncA"}, {"fefuncb", "feFuncB"}, {"fefuncg", "feFuncG"}, {"fefuncr", "feFuncR"},
    {"fegaussianblur", "feGaussianBlur"}, {"feimage", "feImage"}, {"femerge", "feMerge"},
    {"femergenode", "feMergeNode"}, {"femorphology", "feMorphology"}, {"feoffset", "feOffset"},
    {"fepointlight", "fePointLight"}, {"fespecularlighting", "feSpecularLighting"},
    {"fespotlight", "feSpotLight"}, {"fetile", "feTile"}, {"feturbulence", "feTurbulence"},
    {"foreignobject", "foreignObject"}, {"glyphref", "glyphRef"}, {"lineargradient", "linearGradient"},
    {"radialgradient", "radialGradient"}, {"textpath", "textPath"},
};
// clang-format on

// The names packed into two words each, in a table of 256 places: a tag's kind costs a few
// loads, not a search; every start and end tag asks.
struct NameKey {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    bool operator==(const NameKey &o) const { return a == o.a && b == o.b; }
};

NameKey keyOf(std::string_view name)
{
    NameKey k;
    const std::size_t n = std::min<std::size_t>(name.size(), 16);
    for (std::size_t i = 0; i < n && i < 8; ++i)
        k.a |= std::uint64_t(static_cast<unsigned char>(name[i])) << (8 * i);
    for (std::size_t i = 8; i < n; ++i)
        k.b |= std::uint64_t(static_cast<unsigned char>(name[i])) << (8 * (i - 8));
    return k;
}

std::size_t slotOf(const NameKey &k)
{
    const std::uint64_t h = (k.a ^ (k.b * 0x9E3779B97F4A7C15ULL)) * 0xFF51AFD7ED558CCDULL;
    return std::size_t(h >> 56);
}

struct KindTable {
    std::array<NameKey, 256> keys{};
    std::array<Kind, 256> kinds{};
    std::array<std::string_view, kKindCount> names{}; // a name of each kind

    KindTable()
    {
        kinds.fill(kOther);
        for (const Name &n : kNames) {
            if (names[n.kind].empty())
                names[n.kind] = n.name;
            const NameKey k = keyOf(n.name);
            std::size_t at = slotOf(k);
            while (kinds[at] != kOther)
                at = (at + 1) & 255;
            keys[at] = k;
            kinds[at] = n.kind;
        }
    }
};

const KindTable kKindTable;

Kind kindOf(std::string_view name)
{
    const KindTable &table = kKindTable;
    if (name.empty() || name.size() > 14)
        return kOther;
    const NameKey k = keyOf(name);
    for (std::size_t at = slotOf(k);; at = (at + 1) & 255) {
        if (table.kinds[at] == kOther)
            return kOther;
        if (table.keys[at] == k)
            return table.kinds[at];
    }
}

std::string_view svgName(std::string_view name)
{
    for (const auto &[lower, own] : kSvgNames) {
        if (lower == name)
            return own;
    }
    return name;
}

using Flags = std::array<bool, kKindCount>;

Flags flags(std::initializer_list<Kind> kinds)
{
    Flags f{};
    for (Kind k : kinds)
        f[k] = true;
    return f;
}

// The HTML elements that an end tag of another name does not close past.
const Flags kSpecial = flags(
    {kAddress, kApplet, kArea,    kArticle,  kAside,    kBase,     kBasefont, kBgsound, kBlockquote, kBody,
     kBr,      kButton, kCaption, kCenter,   kCol,      kColgroup, kCommand,  kDd,      kDetails,    kDir,
     kDiv,     kDl,     kDt,      kEmbed,    kFieldset, kFigure,   kFooter,   kForm,    kFrame,      kFrameset,
     kH1,      kH2,     kH3,      kH4,       kH5,       kH6,       kHead,     kHeader,  kHr,         kHtml,
     kIframe,  kImage,  kImg,     kInput,    kIsindex,  kLi,       kLink,     kListing, kMarquee,    kMenu,
     kMeta,    kNav,    kNoembed, kNoframes, kNoscript, kObject,   kOl,       kP,       kParam,      kPlaintext,
     kPre,     kScript, kSection, kSelect,   kStyle,    kTable,    kTbody,    kTd,      kTextarea,   kTfoot,
     kTh,      kThead,  kTitle,   kTr,       kUl,       kWbr,      kXmp});
const Flags kFormatting = flags({kA, kB, kBig, kCode, kEm, kFont, kI, kNobr, kS, kSmall, kStrike, kStrong, kTt, kU});
const Flags kClosesP = flags({kAddress, kArticle,  kAside,      kBlockquote, kCenter,  kDetails, kDir,    kDiv,
                              kDl,      kFieldset, kFigcaption, kFigure,     kFooter,  kHeader,  kHgroup, kMain,
                              kMenu,    kNav,      kOl,         kP,          kSection, kSummary, kUl});
const Flags kBlockEnd = flags({kAddress, kArticle, kAside,   kBlockquote, kButton,   kCenter,     kDetails,
                               kDialog,  kDir,     kDiv,     kDl,         kFieldset, kFigcaption, kFigure,
                               kFooter,  kHeader,  kHgroup,  kListing,    kMain,     kMenu,       kNav,
                               kOl,      kPre,     kSection, kSummary,    kUl});
const Flags kBreakout = flags({kB,     kBig,   kBlockquote, kBody,   kBr,   kCenter, kCode,  kDd, kDiv,  kDl,   kDt,
                               kEm,    kEmbed, kH1,         kH2,     kH3,   kH4,     kH5,    kH6, kHead, kHr,   kI,
                               kImg,   kLi,    kListing,    kMenu,   kMeta, kNobr,   kOl,    kP,  kPre,  kRuby, kS,
                               kSmall, kSpan,  kStrong,     kStrike, kSub,  kSup,    kTable, kTt, kU,    kUl,   kVar});
const Flags kImpliedEnd = flags({kDd, kDt, kLi, kOption, kOptgroup, kP, kRp, kRt});
const Flags kHeading = flags({kH1, kH2, kH3, kH4, kH5, kH6});

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool equalsLower(std::string_view text, std::string_view lowerCase)
{
    if (text.size() != lowerCase.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] + 32) : text[i];
        if (c != lowerCase[i])
            return false;
    }
    return true;
}

enum Scope { kDefaultScope, kListScope, kButtonScope, kTableScope, kSelectScope };

// Tags, ids and classes are short: a loop of their own beats a call of memcmp.
bool sameBytes(std::string_view s, std::string_view value)
{
    if (s.size() != value.size())
        return false;
    for (std::size_t i = 0; i < value.size(); ++i)
        if (s[i] != value[i])
            return false;
    return true;
}

// A slot of the stack often holds the same id or class as before (the next result's).
void setTo(std::string &s, std::string_view value)
{
    if (!sameBytes(s, value))
        s.assign(value.data(), value.size());
}

} // namespace

struct ElementStack::Token {
    enum Type : std::uint8_t { Start, End, Chars } type = Start;
    std::uint16_t kind = kOther;
    std::string_view name;
    const Html::StartTag *tag = nullptr; // none for a tag the rules imply
    bool selfClosing = false;
    bool visible = false; // text: holds more than blanks (a NUL counts)
    bool content = false; // text: holds more than NULs

    static Token implied(Type type, Kind kind, std::string_view name)
    {
        Token t;
        t.type = type;
        t.kind = kind;
        t.name = name;
        return t;
    }
    const std::string_view *value(std::string_view attribute) const { return tag ? tag->value(attribute) : nullptr; }
};

bool ElementStack::Element::attribute(std::string_view name, std::string_view &value) const
{
    const std::string_view all(attributes);
    std::size_t at = 0;
    while (at < all.size()) {
        const std::size_t nameEnd = all.find('\0', at);
        const std::size_t valueEnd = all.find('\0', nameEnd + 1);
        if (all.substr(at, nameEnd - at) == name) {
            value = all.substr(nameEnd + 1, valueEnd - nameEnd - 1);
            return true;
        }
        at = valueEnd + 1;
    }
    return false;
}

ElementStack::ElementStack()
{
    elements_.reserve(64);
}

void ElementStack::clear()
{
    depth_ = 0;
    names_.clear();
    formattingSize_ = 0;
    detached_.clear();
    mode_ = Mode::Initial;
    original_ = Mode::InBody;
    tableText_ = tableTextVisible_ = false;
    fosterParenting_ = false;
    quirks_ = false;
    framesetOk_ = true;
    doctypeSeen_ = false;
    form_ = 0;
    nextSerial_ = 1;
}

// ---- the stack ----

ElementStack::Element &ElementStack::place(std::uint16_t kind, std::string_view tag, Space space)
{
    std::uint32_t parent = depth_ > 0 ? current().serial : 0;
    const std::uint16_t k = depth_ > 0 ? current().kind : 0;
    if (fosterParenting_ && depth_ > 0 && current().space == Space::Html
        && (k == kTable || k == kTbody || k == kTfoot || k == kThead || k == kTr)) {
        // Outside the cells, content goes before the table, into the table's parent.
        std::size_t table = depth_;
        while (table > 0 && !(elements_[table - 1].kind == kTable && elements_[table - 1].space == Space::Html))
            --table;
        if (table == 0)
            parent = elements_[0].serial;
        else if (elements_[table - 1].parent != 0)
            parent = elements_[table - 1].parent;
        else
            parent = table >= 2 ? elements_[table - 2].serial : 0;
    }
    if (depth_ == elements_.size())
        elements_.emplace_back();
    Element &e = elements_[depth_++];
    // An HTML element's known kind was read from its name, which is the kind's own.
    e.tag = kind != kOther && space == Space::Html ? kKindTable.names[kind] : keptName(kind, tag);
    e.hasId = e.hasClass = false;
    e.hrefSize = 0;
    e.space = space;
    e.kind = kind;
    e.serial = nextSerial_++;
    e.parent = parent;
    e.integrationPoint = false;
    e.inFormatting = false;
    return e;
}

// tag as a view that lasts: the tokenizer's is gone with its token, while reopened copies and
// the detached elements keep theirs. A known kind's name costs no copy.
std::string_view ElementStack::keptName(std::uint16_t kind, std::string_view tag)
{
    const std::string_view own = kKindTable.names[kind];
    if (kind != kOther && sameBytes(own, tag))
        return own;
    const auto kept = names_.find(tag);
    if (kept != names_.end())
        return *kept;
    return *names_.emplace(tag).first;
}

void ElementStack::announce(std::size_t index)
{
    if (watcher_ == nullptr)
        return;
    if (elements_[index].kind == kA && elements_[index].space == Space::Html)
        watcher_->linkInserted(*this, index);
    else if (everyElement_)
        watcher_->elementInserted(*this, index);
}

ElementStack::Element &ElementStack::insert(const Token &token, Space space)
{
    const std::string_view tag = space == Space::Svg ? svgName(token.name) : token.name;
    Element &e = place(token.kind, tag, space);
    if (token.tag == nullptr)
        e.attributes.clear();
    if (token.tag != nullptr) {
        const Html::Attribute *const attributes = token.tag->attributes;
        const std::size_t count = token.tag->attributeCount;
        std::size_t all = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const Html::Attribute &a = attributes[i];
            if (a.name.size() == 2 && a.name[0] == 'i' && a.name[1] == 'd') {
                setTo(e.id, a.value);
                e.hasId = true;
            } else if (a.name.size() == 5 && std::memcmp(a.name.data(), "class", 5) == 0) {
                setTo(e.classes, a.value);
                e.hasClass = true;
            }
            all += a.name.size() + a.value.size() + 2;
        }
        if (space == Space::Html && kFormatting[token.kind] && count > 0) {
            // Resized, not cleared first: the slot's bytes are overwritten, not filled twice.
            e.attributes.resize(all);
            char *out = &e.attributes[0];
            for (std::size_t i = 0; i < count; ++i) {
                const Html::Attribute &a = attributes[i];
                std::memcpy(out, a.name.data(), a.name.size());
                out += a.name.size();
                *out++ = '\0';
                if (a.name.size() == 4 && std::memcmp(a.name.data(), "href", 4) == 0) {
                    e.hrefAt = std::uint32_t(out - e.attributes.data());
                    e.hrefSize = std::uint32_t(a.value.size() + 1);
                }
                std::memcpy(out, a.value.data(), a.value.size());
                out += a.value.size();
                *out++ = '\0';
            }
        }
        if (!(space == Space::Html && kFormatting[token.kind] && count > 0))
            e.attributes.clear();
        if (space == Space::MathMl && token.kind == kAnnotationXml) {
            const std::string_view *encoding = token.value("encoding");
            e.integrationPoint = encoding != nullptr
                                 && (equalsLower(*encoding, "text/html")
                                     || equalsLower(*encoding, "application/xhtml+xml"));
        }
    }
    if (!e.hasId && !e.id.empty())
        e.id.clear();
    if (!e.hasClass && !e.classes.empty())
        e.classes.clear();
    announce(depth_ - 1);
    return elements_[depth_ - 1];
}

ElementStack::Element &ElementStack::insertCopy(const Element &model)
{
    Element &e = place(model.kind, model.tag, model.space);
    const std::uint32_t serial = e.serial;
    const std::uint32_t parent = e.parent;
    e = model;
    e.serial = serial;
    e.parent = parent;
    e.inFormatting = false;
    announce(depth_ - 1);
    return elements_[depth_ - 1];
}

// A formatting element leaves the stack: its entry keeps a copy, from which it is reopened.
void ElementStack::closed(Element &e)
{
    if (!e.inFormatting)
        return;
    e.inFormatting = false;
    const std::size_t f = formattingIndex(e.serial);
    if (f < formattingSize_) {
        formatting_[f].open = false;
        formatting_[f].element = e;
    }
}

const ElementStack::Element &ElementStack::formattingElement(const Formatting &f) const
{
    if (f.open) {
        const std::size_t at = indexOf(f.serial);
        if (at < depth_)
            return elements_[at];
    }
    return f.element;
}

void ElementStack::pop()
{
    closed(elements_[depth_ - 1]);
    --depth_;
}

void ElementStack::popUntil(std::uint16_t kind)
{
    while (depth_ > 1) {
        const bool last = current().kind == kind;
        pop();
        if (last)
            return;
    }
}

void ElementStack::removeAt(std::size_t index)
{
    Element &e = elements_[index];
    closed(e);
    // Elements above it may still be its children: the tree keeps it as their ancestor.
    if (index + 1 < depth_) {
        if (detached_.size() >= 4096)
            detached_.erase(detached_.begin(), detached_.begin() + 2048);
        detached_.push_back(e);
    }
    std::rotate(elements_.begin() + std::ptrdiff_t(index), elements_.begin() + std::ptrdiff_t(index) + 1,
                elements_.begin() + std::ptrdiff_t(depth_));
    --depth_;
}

std::size_t ElementStack::indexOf(std::uint32_t serial) const
{
    for (std::size_t i = depth_; i > 0; --i) {
        if (elements_[i - 1].serial == serial)
            return i - 1;
    }
    return depth_;
}

bool ElementStack::currentIs(std::uint16_t kind) const
{
    return depth_ > 0 && current().kind == kind;
}

bool ElementStack::inScope(std::uint16_t kind, int variant) const
{
    for (std::size_t i = depth_; i > 0; --i) {
        const Element &e = elements_[i - 1];
        const bool html = e.space == Space::Html;
        if (html && e.kind == kind)
            return true;
        bool boundary = false;
        switch (variant) {
        case kTableScope:
            boundary = html && (e.kind == kHtml || e.kind == kTable);
            break;
        case kSelectScope:
            boundary = !(html && (e.kind == kOptgroup || e.kind == kOption));
            break;
        default:
            if (html) {
                boundary = e.kind == kApplet || e.kind == kCaption || e.kind == kHtml || e.kind == kTable
                           || e.kind == kTd || e.kind == kTh || e.kind == kMarquee || e.kind == kObject
                           || (variant == kListScope && (e.kind == kOl || e.kind == kUl))
                           || (variant == kButtonScope && e.kind == kButton);
            } else if (e.space == Space::MathMl) {
                boundary = e.kind == kMi || e.kind == kMo || e.kind == kMn || e.kind == kMs || e.kind == kMtext
                           || e.kind == kAnnotationXml;
            } else {
                boundary = e.kind == kForeignObject || e.kind == kDesc || e.kind == kTitle;
            }
        }
        if (boundary)
            return false;
    }
    return false;
}

bool ElementStack::inScopeSerial(std::uint32_t serial) const
{
    for (std::size_t i = depth_; i > 0; --i) {
        const Element &e = elements_[i - 1];
        if (e.serial == serial)
            return true;
        const bool html = e.space == Space::Html;
        if ((html
             && (e.kind == kApplet || e.kind == kCaption || e.kind == kHtml || e.kind == kTable || e.kind == kTd
                 || e.kind == kTh || e.kind == kMarquee || e.kind == kObject))
            || (e.space == Space::MathMl
                && (e.kind == kMi || e.kind == kMo || e.kind == kMn || e.kind == kMs || e.kind == kMtext
                    || e.kind == kAnnotationXml))
            || (e.space == Space::Svg && (e.kind == kForeignObject || e.kind == kDesc || e.kind == kTitle)))
            return false;
    }
    return false;
}

void ElementStack::generateImpliedEndTags(std::uint16_t except)
{
    while (depth_ > 1 && kImpliedEnd[current().kind] && current().kind != except)
        pop();
}

void ElementStack::closeP()
{
    if (inScope(kP, kButtonScope)) {
        generateImpliedEndTags(kP);
        popUntil(kP);
    }
}

void ElementStack::clearTo(std::uint16_t a, std::uint16_t b, std::uint16_t c)
{
    while (depth_ > 1) {
        const std::uint16_t k = current().kind;
        if (k == kHtml || k == a || (b != 0 && k == b) || (c != 0 && k == c))
            return;
        pop();
    }
}

void ElementStack::resetMode()
{
    for (std::size_t i = depth_; i > 0; --i) {
        const Element &e = elements_[i - 1];
        if (i == 1) {
            mode_ = Mode::InBody;
            return;
        }
        if (e.space != Space::Html)
            continue;
        switch (e.kind) {
        case kSelect:
            mode_ = Mode::InSelect;
            return;
        case kTd:
        case kTh:
            mode_ = Mode::InCell;
            return;
        case kTr:
            mode_ = Mode::InRow;
            return;
        case kTbody:
        case kThead:
        case kTfoot:
            mode_ = Mode::InTableBody;
            return;
        case kCaption:
            mode_ = Mode::InCaption;
            return;
        case kColgroup:
            mode_ = Mode::InColumnGroup;
            return;
        case kTable:
            mode_ = Mode::InTable;
            return;
        case kHead:
        case kBody:
            mode_ = Mode::InBody;
            return;
        case kFrameset:
            mode_ = Mode::InFrameset;
            return;
        case kHtml:
            mode_ = Mode::BeforeHead;
            return;
        default:
            break;
        }
    }
    mode_ = Mode::InBody;
}

const ElementStack::Element *ElementStack::find(std::uint32_t serial, std::size_t below) const
{
    for (std::size_t i = std::min(below, depth_); i > 0; --i) {
        if (elements_[i - 1].serial == serial)
            return &elements_[i - 1];
    }
    for (std::size_t i = detached_.size(); i > 0; --i) {
        if (detached_[i - 1].serial == serial)
            return &detached_[i - 1];
    }
    return nullptr;
}

void ElementStack::ancestors(std::size_t index, std::vector<const Element *> &out) const
{
    out.clear();
    std::uint32_t parent = elements_[index].parent;
    std::size_t below = index;
    // Mostly each element on the stack is the child of the one below it: the ancestors are the
    // stack's bottom, taken as they stand, up to the first that is not.
    while (below > 0 && below <= depth_ && elements_[below - 1].serial == parent) {
        parent = elements_[below - 1].parent;
        --below;
    }
    if (parent == 0) {
        out.resize(index - below);
        for (std::size_t i = below; i < index; ++i)
            out[i - below] = &elements_[i];
        return;
    }
    parent = elements_[index].parent;
    below = index;
    // Parents stand below their children on the stack, so the search only goes down; mostly
    // the parent is the element right below.
    while (parent != 0 && out.size() <= depth_ + detached_.size()) {
        const Element *e = below > 0 && below <= depth_ && elements_[below - 1].serial == parent ? &elements_[below - 1]
                                                                                                 : find(parent, below);
        if (e == nullptr)
            break;
        out.push_back(e);
        if (e >= elements_.data() && e < elements_.data() + depth_)
            below = std::size_t(e - elements_.data());
        parent = e->parent;
    }
    std::reverse(out.begin(), out.end());
}

// ---- active formatting elements ----

std::size_t ElementStack::formattingIndex(std::uint32_t serial) const
{
    for (std::size_t i = formattingSize_; i > 0; --i) {
        if (formatting_[i - 1].serial == serial)
            return i - 1;
    }
    return formattingSize_;
}

void ElementStack::removeFormatting(std::size_t index)
{
    std::rotate(formatting_.begin() + std::ptrdiff_t(index), formatting_.begin() + std::ptrdiff_t(index) + 1,
                formatting_.begin() + std::ptrdiff_t(formattingSize_));
    --formattingSize_;
}

// The caller marks the element itself as listed.
void ElementStack::insertFormatting(std::size_t index, std::uint32_t serial, std::uint16_t kind)
{
    if (formattingSize_ == formatting_.size())
        formatting_.emplace_back();
    Formatting &f = formatting_[formattingSize_++];
    f.serial = serial;
    f.kind = kind;
    f.open = serial != 0;
    if (index + 1 < formattingSize_)
        std::rotate(formatting_.begin() + std::ptrdiff_t(index),
                    formatting_.begin() + std::ptrdiff_t(formattingSize_) - 1,
                    formatting_.begin() + std::ptrdiff_t(formattingSize_));
}

void ElementStack::addFormatting(Element &element)
{
    // No more than three alike after the last marker: the earliest of them goes.
    std::size_t alike = 0;
    std::size_t earliest = formattingSize_;
    for (std::size_t i = formattingSize_; i > 0; --i) {
        const Formatting &f = formatting_[i - 1];
        if (f.serial == 0)
            break;
        if (f.kind != element.kind)
            continue;
        const Element &other = formattingElement(f);
        if (other.attributes.size() != element.attributes.size())
            continue;
        // The same attributes, in any order.
        bool same = true;
        std::size_t at = 0;
        const std::string_view all(element.attributes);
        while (same && at < all.size()) {
            const std::size_t nameEnd = all.find('\0', at);
            const std::size_t valueEnd = all.find('\0', nameEnd + 1);
            std::string_view v;
            same = other.attribute(all.substr(at, nameEnd - at), v)
                   && v == all.substr(nameEnd + 1, valueEnd - nameEnd - 1);
            at = valueEnd + 1;
        }
        if (same) {
            ++alike;
            earliest = i - 1;
        }
    }
    if (alike >= 3)
        removeFormatting(earliest);
    insertFormatting(formattingSize_, element.serial, element.kind);
    element.inFormatting = true;
}

void ElementStack::reconstruct()
{
    if (formattingSize_ == 0)
        return;
    std::size_t i = formattingSize_ - 1;
    if (formatting_[i].serial == 0 || formatting_[i].open)
        return;
    while (i > 0 && formatting_[i - 1].serial != 0 && !formatting_[i - 1].open)
        --i;
    for (; i < formattingSize_; ++i) {
        Element &e = insertCopy(formatting_[i].element);
        formatting_[i].serial = e.serial;
        formatting_[i].open = true;
        e.inFormatting = true;
    }
}

void ElementStack::clearFormattingToMarker()
{
    while (formattingSize_ > 0) {
        const bool marker = formatting_[formattingSize_ - 1].serial == 0;
        --formattingSize_;
        if (marker)
            return;
    }
}

// The misnested end of a formatting element: the open elements rearranged as a browser does,
// the elements after the furthest block moved under a copy of the formatting element.
bool ElementStack::adoptionAgency(const Token &token)
{
    // The common case, a formatting element closed right where it was opened: no block to move.
    if (formattingSize_ > 0 && depth_ > 1) {
        const Formatting &last = formatting_[formattingSize_ - 1];
        if (last.serial != 0 && last.kind == token.kind && last.serial == current().serial) {
            removeFormatting(formattingSize_ - 1);
            elements_[depth_ - 1].inFormatting = false;
            pop();
            return false;
        }
    }
    for (int outer = 0; outer < 8; ++outer) {
        std::size_t fi = formattingSize_;
        for (std::size_t i = formattingSize_; i > 0; --i) {
            const Formatting &f = formatting_[i - 1];
            if (f.serial == 0)
                break;
            if (f.kind == token.kind) {
                fi = i - 1;
                break;
            }
        }
        if (fi == formattingSize_ || (formatting_[fi].open && !inScope(token.kind, kDefaultScope))) {
            endTagOther(token);
            return false;
        }
        const std::uint32_t feSerial = formatting_[fi].serial;
        const std::size_t fe = indexOf(feSerial);
        if (fe == depth_) {
            removeFormatting(fi);
            return false;
        }
        std::size_t fb = depth_;
        for (std::size_t i = fe; i < depth_; ++i) {
            if (elements_[i].space == Space::Html ? kSpecial[elements_[i].kind] : elements_[i].kind == kForeignObject) {
                fb = i;
                break;
            }
        }
        if (fb == depth_) {
            removeFormatting(fi);
            elements_[fe].inFormatting = false;
            while (depth_ > fe)
                pop();
            return false;
        }
        const std::uint32_t commonAncestor = elements_[fe - 1].serial;
        const std::uint16_t commonKind = elements_[fe - 1].kind;
        std::size_t bookmark = fi;
        std::uint32_t furthestBlock = elements_[fb].serial;
        std::uint32_t lastNode = furthestBlock;
        std::size_t index = fb;
        std::vector<std::uint32_t> clones;
        for (int inner = 0; inner < 3; ++inner) {
            --index;
            Element &node = elements_[index];
            const std::size_t nf = formattingIndex(node.serial);
            if (nf == formattingSize_) {
                removeAt(index);
                continue;
            }
            if (node.serial == feSerial)
                break;
            if (lastNode == furthestBlock)
                bookmark = nf + 1;
            // The node is replaced by a copy of itself, which becomes the parent of the last node.
            const std::uint32_t clone = nextSerial_++;
            formatting_[nf].serial = clone;
            node.serial = clone;
            for (std::size_t j = 0; j < depth_; ++j) {
                if (elements_[j].serial == lastNode)
                    elements_[j].parent = clone;
            }
            lastNode = clone;
            clones.push_back(clone);
        }
        // The last node goes into the common ancestor (before the table, when that is a table part).
        std::uint32_t newParent = commonAncestor;
        if (commonKind == kTable || commonKind == kTbody || commonKind == kTfoot || commonKind == kThead
            || commonKind == kTr) {
            std::size_t table = depth_;
            while (table > 0 && !(elements_[table - 1].kind == kTable && elements_[table - 1].space == Space::Html))
                --table;
            if (table == 0)
                newParent = elements_[0].serial;
            else if (elements_[table - 1].parent != 0)
                newParent = elements_[table - 1].parent;
            else
                newParent = elements_[table - 2].serial;
        }
        for (std::size_t j = 0; j < depth_; ++j) {
            if (elements_[j].serial == lastNode)
                elements_[j].parent = newParent;
        }
        // A copy of the formatting element takes the furthest block's children.
        Element copy = elements_[indexOf(feSerial)];
        copy.serial = nextSerial_++;
        copy.parent = furthestBlock;
        for (std::size_t j = 0; j < depth_; ++j) {
            if (elements_[j].parent == furthestBlock)
                elements_[j].parent = copy.serial;
        }
        // The bookmark is an index taken before the removal, as the tree builder this follows keeps it.
        removeFormatting(formattingIndex(feSerial));
        bookmark = std::min(bookmark, formattingSize_);
        const std::size_t feAt = indexOf(feSerial);
        elements_[feAt].inFormatting = false;
        removeAt(feAt);
        const std::size_t fbAt = indexOf(furthestBlock);
        if (depth_ == elements_.size())
            elements_.emplace_back();
        elements_[depth_++] = copy;
        std::rotate(elements_.begin() + std::ptrdiff_t(fbAt) + 1, elements_.begin() + std::ptrdiff_t(depth_) - 1,
                    elements_.begin() + std::ptrdiff_t(depth_));
        elements_[fbAt + 1].inFormatting = true;
        insertFormatting(bookmark, copy.serial, copy.kind);
        // The copies are elements of the tree as much as those read: a copy of a link is a link.
        if (watcher_ != nullptr) {
            for (const std::uint32_t c : clones)
                announce(indexOf(c));
            announce(indexOf(copy.serial));
        }
    }
    return false;
}

void ElementStack::endTagOther(const Token &token)
{
    for (std::size_t i = depth_; i > 1; --i) {
        const Element &e = elements_[i - 1];
        const bool same = token.kind != kOther
                              ? e.kind == token.kind && !(e.space == Space::Svg && e.kind == kForeignObject)
                              : e.tag == token.name;
        if (same) {
            generateImpliedEndTags(token.kind == kOther ? std::uint16_t(0xFFFF) : token.kind);
            while (depth_ >= i)
                pop();
            return;
        }
        if (e.space == Space::Html ? kSpecial[e.kind] : e.kind == kForeignObject)
            return;
    }
}

void ElementStack::flushTableText()
{
    tableText_ = false;
    if (tableTextVisible_) {
        fosterParenting_ = true;
        reconstruct();
        fosterParenting_ = false;
    }
    tableTextVisible_ = false;
}

// ---- the tokens ----

Html::TextModel ElementStack::startTag(const Html::StartTag &tag)
{
    Token t;
    t.type = Token::Start;
    t.name = tag.name;
    t.kind = kindOf(tag.name);
    t.tag = &tag;
    t.selfClosing = tag.selfClosing;
    model_ = Html::TextModel::Markup;
    // The body's own rules, straight: the mode of nearly every tag of a result page.
    if (mode_ == Mode::InBody && !tableText_ && depth_ > 0 && current().space == Space::Html) {
        if (inBodyStart(t))
            dispatch(t);
    } else {
        dispatch(t);
    }
    return model_;
}

void ElementStack::endTag(std::string_view name)
{
    Token t;
    t.type = Token::End;
    t.name = name;
    t.kind = kindOf(name);
    if (mode_ == Mode::InBody && !tableText_ && depth_ > 0 && current().space == Space::Html) {
        if (inBodyEnd(t))
            dispatch(t);
    } else {
        dispatch(t);
    }
}

void ElementStack::placeText(std::string_view text)
{
    Token t;
    t.type = Token::Chars;
    for (const char c : text) {
        t.visible = t.visible || !isBlank(c);
        t.content = t.content || c != '\0';
        if (t.visible && t.content)
            break;
    }
    dispatch(t);
}

void ElementStack::finish()
{
    if (tableText_)
        flushTableText();
}

void ElementStack::comment()
{
    if (tableText_)
        flushTableText();
}

void ElementStack::doctype(const Html::Doctype &d)
{
    if (mode_ != Mode::Initial)
        return;
    std::string publicId(d.publicId);
    for (char &c : publicId)
        c = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
    const auto starts = [&publicId](std::initializer_list<std::string_view> prefixes) {
        for (std::string_view p : prefixes) {
            if (publicId.compare(0, p.size(), p) == 0)
                return true;
        }
        return false;
    };
    const bool html401 = starts({"-//w3c//dtd html 4.01 frameset//", "-//w3c//dtd html 4.01 transitional//"});
    quirks_ = d.forceQuirks || d.name != "html"
              || starts({"+//silmaril//dtd html pro v0r11 19970101//",
                         "-//advasoft ltd//dtd html 3.0 aswedit + extensions//",
                         "-//as//dtd html 3.0 aswedit + extensions//",
                         "-//ietf//dtd html 2.0 level 1//",
                         "-//ietf//dtd html 2.0 level 2//",
                         "-//ietf//dtd html 2.0 strict level 1//",
                         "-//ietf//dtd html 2.0 strict level 2//",
                         "-//ietf//dtd html 2.0 strict//",
                         "-//ietf//dtd html 2.0//",
                         "-//ietf//dtd html 2.1e//",
                         "-//ietf//dtd html 3.0//",
                         "-//ietf//dtd html 3.2 final//",
                         "-//ietf//dtd html 3.2//",
                         "-//ietf//dtd html 3//",
                         "-//ietf//dtd html level 0//",
                         "-//ietf//dtd html level 1//",
                         "-//ietf//dtd html level 2//",
                         "-//ietf//dtd html level 3//",
                         "-//ietf//dtd html strict level 0//",
                         "-//ietf//dtd html strict level 1//",
                         "-//ietf//dtd html strict level 2//",
                         "-//ietf//dtd html strict level 3//",
                         "-//ietf//dtd html strict//",
                         "-//ietf//dtd html//",
                         "-//metrius//dtd metrius presentational//",
                         "-//microsoft//dtd internet explorer 2.0 html strict//",
                         "-//microsoft//dtd internet explorer 2.0 html//",
                         "-//microsoft//dtd internet explorer 2.0 tables//",
                         "-//microsoft//dtd internet explorer 3.0 html strict//",
                         "-//microsoft//dtd internet explorer 3.0 html//",
                         "-//microsoft//dtd internet explorer 3.0 tables//",
                         "-//netscape comm. corp.//dtd html//",
                         "-//netscape comm. corp.//dtd strict html//",
                         "-//o'reilly and associates//dtd html 2.0//",
                         "-//o'reilly and associates//dtd html extended 1.0//",
                         "-//o'reilly and associates//dtd html extended relaxed 1.0//",
                         "-//softquad software//dtd hotmetal pro 6.0::19990601::extensions to html 4.0//",
                         "-//softquad//dtd hotmetal pro 4.0::19971010::extensions to html 4.0//",
                         "-//spyglass//dtd html 2.0 extended//",
                         "-//sq//dtd html 2.0 hotmetal + extensions//",
                         "-//sun microsystems corp.//dtd hotjava html//",
                         "-//sun microsystems corp.//dtd hotjava strict html//",
                         "-//w3c//dtd html 3 1995-03-24//",
                         "-//w3c//dtd html 3.2 draft//",
                         "-//w3c//dtd html 3.2 final//",
                         "-//w3c//dtd html 3.2//",
                         "-//w3c//dtd html 3.2s draft//",
                         "-//w3c//dtd html 4.0 frameset//",
                         "-//w3c//dtd html 4.0 transitional//",
                         "-//w3c//dtd html experimental 19960712//",
                         "-//w3c//dtd html experimental 970421//",
                         "-//w3c//dtd w3 html//",
                         "-//w3o//dtd w3 html 3.0//",
                         "-//webtechs//dtd mozilla html 2.0//",
                         "-//webtechs//dtd mozilla html//"})
              || publicId == "-//w3o//dtd w3 html strict 3.0//en//" || publicId == "-/w3c/dtd html 4.0 transitional/en"
              || publicId == "html" || (html401 && !d.hasSystemId)
              || (d.hasSystemId
                  && equalsLower(d.systemId, "http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd"));
    doctypeSeen_ = true;
    mode_ = Mode::BeforeHtml;
}

bool ElementStack::cdataAllowed() const
{
    return depth_ > 0 && current().space != Space::Html;
}

bool ElementStack::foreignFor(const Token &t) const
{
    if (depth_ == 0)
        return false;
    const Element &e = current();
    if (e.space == Space::Html)
        return false;
    if (e.space == Space::MathMl
        && (e.kind == kMi || e.kind == kMo || e.kind == kMn || e.kind == kMs || e.kind == kMtext)
        && ((t.type == Token::Start && t.kind != kMglyph && t.kind != kMalignmark) || t.type == Token::Chars))
        return false;
    if (e.space == Space::MathMl && e.kind == kAnnotationXml && t.type == Token::Start && t.kind == kSvg)
        return false;
    const bool htmlPoint = e.space == Space::Svg ? (e.kind == kForeignObject || e.kind == kDesc || e.kind == kTitle)
                                                 : e.integrationPoint;
    return !(htmlPoint && (t.type == Token::Start || t.type == Token::Chars));
}

void ElementStack::dispatch(const Token &t)
{
    if (tableText_ && t.type != Token::Chars)
        flushTableText();
    // A token handed on to another mode comes back here; the modes never hand one on forever,
    // the bound only keeps a fault of them from hanging the reader.
    for (int round = 0; round < 32; ++round) {
        const bool again = foreignFor(t) ? inForeign(t) : process(mode_, t);
        if (!again)
            return;
    }
}

bool ElementStack::inForeign(const Token &t)
{
    if (t.type == Token::Chars) {
        if (t.visible && t.content)
            framesetOk_ = false;
        return false;
    }
    if (t.type == Token::Start) {
        if (kBreakout[t.kind]
            || (t.kind == kFont
                && (t.value("color") != nullptr || t.value("face") != nullptr || t.value("size") != nullptr))) {
            while (depth_ > 1) {
                const Element &e = current();
                const bool point = e.space == Space::Html
                                   || (e.space == Space::Svg
                                       && (e.kind == kForeignObject || e.kind == kDesc || e.kind == kTitle))
                                   || (e.space == Space::MathMl
                                       && (e.integrationPoint || e.kind == kMi || e.kind == kMo || e.kind == kMn
                                           || e.kind == kMs || e.kind == kMtext));
                if (point)
                    break;
                pop();
            }
            return true;
        }
        insert(t, current().space);
        if (t.selfClosing)
            pop();
        return false;
    }
    // An end tag closes the innermost foreign element of its name, until an HTML element is
    // reached, whose mode then takes the tag.
    std::size_t i = depth_ - 1;
    for (;;) {
        if (equalsLower(elements_[i].tag, t.name)) {
            while (depth_ > i)
                pop();
            return false;
        }
        if (i == 0)
            return false;
        --i;
        if (elements_[i].space == Space::Html)
            return process(mode_, t);
    }
}

bool ElementStack::process(Mode mode, const Token &t)
{
    const bool start = t.type == Token::Start;
    const bool end = t.type == Token::End;
    const bool chars = t.type == Token::Chars;
    switch (mode) {
    case Mode::Initial:
        if (chars && !t.visible)
            return false;
        quirks_ = !doctypeSeen_;
        mode_ = Mode::BeforeHtml;
        return true;
    case Mode::BeforeHtml:
        if (start && t.kind == kHtml) {
            insert(t);
            mode_ = Mode::BeforeHead;
            return false;
        }
        if ((chars && !t.visible) || (end && t.kind != kHead && t.kind != kBody && t.kind != kHtml && t.kind != kBr))
            return false;
        insert(Token::implied(Token::Start, kHtml, "html"));
        mode_ = Mode::BeforeHead;
        return true;
    case Mode::BeforeHead:
        if (start && t.kind == kHtml)
            return inBodyStart(t);
        if (start && t.kind == kHead) {
            insert(t);
            mode_ = Mode::InHead;
            return false;
        }
        if ((chars && !t.visible) || (end && t.kind != kHead && t.kind != kBody && t.kind != kHtml && t.kind != kBr))
            return false;
        insert(Token::implied(Token::Start, kHead, "head"));
        mode_ = Mode::InHead;
        return true;
    case Mode::InHead:
        if (start) {
            switch (t.kind) {
            case kHtml:
                return inBodyStart(t);
            case kTitle:
            case kNoframes:
            case kStyle:
            case kScript:
                insert(t);
                model_ = t.kind == kTitle    ? Html::TextModel::Rcdata
                         : t.kind == kScript ? Html::TextModel::ScriptData
                                             : Html::TextModel::Rawtext;
                original_ = mode_;
                mode_ = Mode::Text;
                return false;
            case kNoscript:
                insert(t);
                mode_ = Mode::InHeadNoscript;
                return false;
            case kBase:
            case kBasefont:
            case kBgsound:
            case kCommand:
            case kLink:
            case kMeta:
                insert(t);
                pop();
                return false;
            case kHead:
                return false;
            default:
                break;
            }
        } else if (end) {
            if (t.kind == kHead) {
                pop();
                mode_ = Mode::AfterHead;
                return false;
            }
            if (t.kind != kBr && t.kind != kHtml && t.kind != kBody)
                return false;
        } else if (!t.visible) {
            return false;
        }
        pop();
        mode_ = Mode::AfterHead;
        return true;
    case Mode::InHeadNoscript:
        if (start) {
            switch (t.kind) {
            case kHtml:
                return inBodyStart(t);
            case kBasefont:
            case kBgsound:
            case kLink:
            case kMeta:
            case kNoframes:
            case kStyle:
                return process(Mode::InHead, t);
            case kHead:
            case kNoscript:
                return false;
            default:
                break;
            }
        } else if (end) {
            if (t.kind == kNoscript) {
                pop();
                mode_ = Mode::InHead;
                return false;
            }
            if (t.kind != kBr)
                return false;
        } else if (!t.visible) {
            return false;
        }
        pop();
        mode_ = Mode::InHead;
        return true;
    case Mode::AfterHead:
        if (start) {
            switch (t.kind) {
            case kHtml:
                return inBodyStart(t);
            case kBody:
                insert(t);
                framesetOk_ = false;
                mode_ = Mode::InBody;
                return false;
            case kFrameset:
                insert(t);
                mode_ = Mode::InFrameset;
                return false;
            case kBase:
            case kBasefont:
            case kBgsound:
            case kLink:
            case kMeta:
            case kNoframes:
            case kScript:
            case kStyle:
            case kTitle:
                return process(Mode::InHead, t);
            case kHead:
                return false;
            default:
                break;
            }
        } else if (end) {
            if (t.kind != kBody && t.kind != kHtml && t.kind != kBr)
                return false;
        } else if (!t.visible) {
            return false;
        }
        insert(Token::implied(Token::Start, kBody, "body"));
        framesetOk_ = true;
        mode_ = Mode::InBody;
        return true;
    case Mode::InBody:
        if (start)
            return inBodyStart(t);
        if (end)
            return inBodyEnd(t);
        if (t.content)
            reconstruct();
        if (t.visible && t.content)
            framesetOk_ = false;
        return false;
    case Mode::Text:
        if (end) {
            pop();
            mode_ = original_;
        }
        return false;
    case Mode::InTable:
    case Mode::InTableBody:
    case Mode::InRow:
    case Mode::InCaption:
    case Mode::InColumnGroup:
    case Mode::InCell:
        return inTable(t);
    case Mode::InSelect:
    case Mode::InSelectInTable:
        return inSelect(t);
    case Mode::InFrameset:
    case Mode::AfterFrameset:
        // A frameset page holds no links but those of its <noframes>, which is raw text.
        if (start && t.kind == kHtml) {
            return inBodyStart(t);
        } else if (start && t.kind == kNoframes) {
            return process(Mode::InHead, t);
        } else if (mode == Mode::AfterFrameset) {
            return false;
        } else if (start && t.kind == kFrameset) {
            insert(t);
        } else if (start && t.kind == kFrame) {
            insert(t);
            pop();
        } else if (end && t.kind == kFrameset && depth_ > 1) {
            pop();
            if (!currentIs(kFrameset))
                mode_ = Mode::AfterFrameset;
        }
        return false;
    }
    return false;
}

bool ElementStack::inBodyStart(const Token &t)
{
    switch (t.kind) {
    case kHtml:
    case kBody: {
        // Attributes of a second <html> or <body> join those of the first.
        const std::size_t at = t.kind == kHtml ? 0 : 1;
        if (depth_ <= at || elements_[at].kind != t.kind)
            return false;
        if (t.kind == kBody)
            framesetOk_ = false;
        Element &e = elements_[at];
        if (const std::string_view *id = t.value("id"); id && !e.hasId) {
            e.id.assign(id->data(), id->size());
            e.hasId = true;
        }
        if (const std::string_view *c = t.value("class"); c && !e.hasClass) {
            e.classes.assign(c->data(), c->size());
            e.hasClass = true;
        }
        return false;
    }
    case kBase:
    case kBasefont:
    case kBgsound:
    case kCommand:
    case kLink:
    case kMeta:
    case kScript:
    case kStyle:
    case kTitle:
        return process(Mode::InHead, t);
    case kFrameset:
        // Before anything of the body showed, a frameset takes the body's place.
        if (!framesetOk_ || depth_ < 2 || elements_[1].kind != kBody)
            return false;
        while (depth_ > 1)
            pop();
        insert(t);
        mode_ = Mode::InFrameset;
        return false;
    case kCaption:
    case kCol:
    case kColgroup:
    case kFrame:
    case kHead:
    case kTbody:
    case kTd:
    case kTfoot:
    case kTh:
    case kThead:
    case kTr:
    case kIsindex:
        return false;
    case kH1:
    case kH2:
    case kH3:
    case kH4:
    case kH5:
    case kH6:
        closeP();
        if (depth_ > 0 && kHeading[current().kind])
            pop();
        insert(t);
        return false;
    case kPre:
    case kListing:
        closeP();
        insert(t);
        framesetOk_ = false;
        return false;
    case kForm:
        if (form_ != 0)
            return false;
        closeP();
        form_ = insert(t).serial;
        return false;
    case kLi:
    case kDd:
    case kDt: {
        framesetOk_ = false;
        for (std::size_t i = depth_; i > 0; --i) {
            const Element &e = elements_[i - 1];
            const bool match = t.kind == kLi ? e.kind == kLi : (e.kind == kDd || e.kind == kDt);
            if (match) {
                inBodyEnd(Token::implied(Token::End, Kind(e.kind), e.tag));
                break;
            }
            if (e.space == Space::Html && kSpecial[e.kind] && e.kind != kAddress && e.kind != kDiv && e.kind != kP)
                break;
        }
        if (inScope(kP, kButtonScope))
            inBodyEnd(Token::implied(Token::End, kP, "p"));
        insert(t);
        return false;
    }
    case kPlaintext:
        closeP();
        insert(t);
        model_ = Html::TextModel::Plaintext;
        return false;
    case kA: {
        for (std::size_t i = formattingSize_; i > 0; --i) {
            const Formatting &f = formatting_[i - 1];
            if (f.serial == 0)
                break;
            if (f.kind == kA) {
                const std::uint32_t serial = f.serial;
                adoptionAgency(Token::implied(Token::End, kA, "a"));
                const std::size_t fa = formattingIndex(serial);
                if (fa < formattingSize_)
                    removeFormatting(fa);
                const std::size_t at = indexOf(serial);
                if (at < depth_) {
                    elements_[at].inFormatting = false;
                    removeAt(at);
                }
                break;
            }
        }
        reconstruct();
        addFormatting(insert(t));
        return false;
    }
    case kB:
    case kBig:
    case kCode:
    case kEm:
    case kFont:
    case kI:
    case kS:
    case kSmall:
    case kStrike:
    case kStrong:
    case kTt:
    case kU:
        reconstruct();
        addFormatting(insert(t));
        return false;
    case kNobr:
        reconstruct();
        if (inScope(kNobr, kDefaultScope)) {
            inBodyEnd(Token::implied(Token::End, kNobr, "nobr"));
            reconstruct();
        }
        addFormatting(insert(t));
        return false;
    case kButton:
        if (inScope(kButton, kDefaultScope)) {
            inBodyEnd(Token::implied(Token::End, kButton, "button"));
            return true;
        }
        reconstruct();
        insert(t);
        framesetOk_ = false;
        return false;
    case kApplet:
    case kMarquee:
    case kObject:
        reconstruct();
        insert(t);
        framesetOk_ = false;
        insertMarker();
        return false;
    case kXmp:
        closeP();
        reconstruct();
        framesetOk_ = false;
        insert(t);
        model_ = Html::TextModel::Rawtext;
        original_ = mode_;
        mode_ = Mode::Text;
        return false;
    case kTable:
        if (!quirks_ && inScope(kP, kButtonScope))
            inBodyEnd(Token::implied(Token::End, kP, "p"));
        insert(t);
        framesetOk_ = false;
        mode_ = Mode::InTable;
        return false;
    case kArea:
    case kBr:
    case kEmbed:
    case kImg:
    case kKeygen:
    case kWbr:
    case kInput: {
        reconstruct();
        insert(t);
        pop();
        const std::string_view *type = t.value("type");
        if (t.kind != kInput || type == nullptr || !equalsLower(*type, "hidden"))
            framesetOk_ = false;
        return false;
    }
    case kImage: {
        Token img = t;
        img.kind = kImg;
        img.name = "img";
        return inBodyStart(img);
    }
    case kParam:
    case kSource:
    case kTrack:
        insert(t);
        pop();
        return false;
    case kHr:
        closeP();
        insert(t);
        pop();
        framesetOk_ = false;
        return false;
    case kTextarea:
        framesetOk_ = false;
        insert(t);
        model_ = Html::TextModel::Rcdata;
        return false;
    case kIframe:
    case kNoembed:
    case kNoframes:
        if (t.kind == kIframe)
            framesetOk_ = false;
        insert(t);
        model_ = Html::TextModel::Rawtext;
        original_ = mode_;
        mode_ = Mode::Text;
        return false;
    case kSelect:
        reconstruct();
        insert(t);
        framesetOk_ = false;
        mode_ = (mode_ == Mode::InTable || mode_ == Mode::InCaption || mode_ == Mode::InColumnGroup
                 || mode_ == Mode::InTableBody || mode_ == Mode::InRow || mode_ == Mode::InCell)
                    ? Mode::InSelectInTable
                    : Mode::InSelect;
        return false;
    case kRp:
    case kRt:
        if (inScope(kRuby, kDefaultScope))
            generateImpliedEndTags();
        insert(t);
        return false;
    case kOption:
    case kOptgroup:
        if (currentIs(kOption))
            inBodyEnd(Token::implied(Token::End, kOption, "option"));
        reconstruct();
        insert(t);
        return false;
    case kMath:
    case kSvg:
        reconstruct();
        insert(t, t.kind == kSvg ? Space::Svg : Space::MathMl);
        if (t.selfClosing)
            pop();
        return false;
    default:
        if (kClosesP[t.kind]) {
            closeP();
            insert(t);
            return false;
        }
        reconstruct();
        insert(t);
        return false;
    }
}

bool ElementStack::inBodyEnd(const Token &t)
{
    switch (t.kind) {
    case kBody:
    case kHtml:
        return false;
    case kForm: {
        const std::uint32_t node = form_;
        form_ = 0;
        if (node == 0 || !inScopeSerial(node))
            return false;
        generateImpliedEndTags();
        const std::size_t at = indexOf(node);
        if (at < depth_)
            removeAt(at);
        return false;
    }
    case kP:
        if (inScope(kP, kButtonScope)) {
            generateImpliedEndTags(kP);
            popUntil(kP);
        }
        return false;
    case kLi:
    case kDd:
    case kDt:
        if (inScope(t.kind, t.kind == kLi ? kListScope : kDefaultScope)) {
            generateImpliedEndTags(t.kind);
            popUntil(t.kind);
        }
        return false;
    case kH1:
    case kH2:
    case kH3:
    case kH4:
    case kH5:
    case kH6: {
        bool any = false;
        for (Kind h : {kH1, kH2, kH3, kH4, kH5, kH6})
            any = any || inScope(h, kDefaultScope);
        if (any) {
            generateImpliedEndTags();
            while (depth_ > 1) {
                const bool heading = kHeading[current().kind];
                pop();
                if (heading)
                    break;
            }
        }
        return false;
    }
    case kA:
    case kB:
    case kBig:
    case kCode:
    case kEm:
    case kFont:
    case kI:
    case kNobr:
    case kS:
    case kSmall:
    case kStrike:
    case kStrong:
    case kTt:
    case kU:
        return adoptionAgency(t);
    case kApplet:
    case kMarquee:
    case kObject:
        if (inScope(t.kind, kDefaultScope)) {
            generateImpliedEndTags();
            popUntil(t.kind);
            clearFormattingToMarker();
        }
        return false;
    case kBr: {
        Token br = Token::implied(Token::Start, kBr, "br");
        reconstruct();
        insert(br);
        pop();
        return false;
    }
    default:
        if (kBlockEnd[t.kind]) {
            if (inScope(t.kind, kDefaultScope)) {
                generateImpliedEndTags();
                popUntil(t.kind);
            }
            return false;
        }
        endTagOther(t);
        return false;
    }
}

bool ElementStack::inTable(const Token &t)
{
    const bool start = t.type == Token::Start;
    const bool end = t.type == Token::End;
    const std::uint16_t k = t.kind;
    const auto tablePart = [k] {
        return k == kCaption || k == kCol || k == kColgroup || k == kTbody || k == kTd || k == kTfoot || k == kTh
               || k == kThead || k == kTr;
    };
    const auto endCell = [this] {
        const Kind cell = inScope(kTd, kTableScope) ? kTd : kTh;
        generateImpliedEndTags(cell);
        popUntil(cell);
        clearFormattingToMarker();
        mode_ = Mode::InRow;
    };
    const auto endRow = [this] {
        clearTo(kTr);
        pop();
        mode_ = Mode::InTableBody;
    };
    switch (mode_) {
    case Mode::InCaption:
        if ((start && tablePart()) || (end && (k == kCaption || k == kTable))) {
            if (!inScope(kCaption, kTableScope))
                return false;
            generateImpliedEndTags();
            popUntil(kCaption);
            clearFormattingToMarker();
            mode_ = Mode::InTable;
            return k != kCaption || start;
        }
        if (end
            && (k == kBody || k == kCol || k == kColgroup || k == kHtml || k == kTbody || k == kTd || k == kTfoot
                || k == kTh || k == kThead || k == kTr))
            return false;
        return process(Mode::InBody, t);
    case Mode::InCell:
        if (start && tablePart()) {
            if (!inScope(kTd, kTableScope) && !inScope(kTh, kTableScope))
                return false;
            endCell();
            return true;
        }
        if (end && (k == kTd || k == kTh)) {
            if (inScope(k, kTableScope)) {
                generateImpliedEndTags(k);
                popUntil(k);
                clearFormattingToMarker();
                mode_ = Mode::InRow;
            }
            return false;
        }
        if (end && (k == kBody || k == kCaption || k == kCol || k == kColgroup || k == kHtml))
            return false;
        if (end && (k == kTable || k == kTbody || k == kTfoot || k == kThead || k == kTr)) {
            if (!inScope(k, kTableScope))
                return false;
            endCell();
            return true;
        }
        return process(Mode::InBody, t);
    case Mode::InColumnGroup:
        if (start && k == kHtml)
            return inBodyStart(t);
        if (start && k == kCol) {
            insert(t);
            pop();
            return false;
        }
        if (end && k == kCol)
            return false;
        if (t.type == Token::Chars && !t.visible)
            return false;
        if (currentIs(kHtml))
            return false;
        pop();
        mode_ = Mode::InTable;
        return !(end && k == kColgroup);
    case Mode::InRow:
        if (start && (k == kTd || k == kTh)) {
            clearTo(kTr);
            insert(t);
            mode_ = Mode::InCell;
            insertMarker();
            return false;
        }
        if ((start && tablePart()) || (end && (k == kTr || k == kTable))) {
            if (!inScope(kTr, kTableScope))
                return false;
            endRow();
            return k != kTr || start;
        }
        if (end && (k == kTbody || k == kTfoot || k == kThead)) {
            if (!inScope(k, kTableScope))
                return false;
            endRow();
            return true;
        }
        if (end && (k == kBody || k == kCaption || k == kCol || k == kColgroup || k == kHtml || k == kTd || k == kTh))
            return false;
        break;
    case Mode::InTableBody:
        if (start && k == kTr) {
            clearTo(kTbody, kTfoot, kThead);
            insert(t);
            mode_ = Mode::InRow;
            return false;
        }
        if (start && (k == kTd || k == kTh)) {
            clearTo(kTbody, kTfoot, kThead);
            insert(Token::implied(Token::Start, kTr, "tr"));
            mode_ = Mode::InRow;
            return true;
        }
        if (end && (k == kTbody || k == kTfoot || k == kThead)) {
            if (!inScope(k, kTableScope))
                return false;
            clearTo(kTbody, kTfoot, kThead);
            pop();
            mode_ = Mode::InTable;
            return false;
        }
        if ((start && (k == kCaption || k == kCol || k == kColgroup || k == kTbody || k == kTfoot || k == kThead))
            || (end && k == kTable)) {
            if (!inScope(kTbody, kTableScope) && !inScope(kThead, kTableScope) && !inScope(kTfoot, kTableScope))
                return false;
            clearTo(kTbody, kTfoot, kThead);
            pop();
            mode_ = Mode::InTable;
            return true;
        }
        if (end
            && (k == kBody || k == kCaption || k == kCol || k == kColgroup || k == kHtml || k == kTd || k == kTh
                || k == kTr))
            return false;
        break;
    default:
        break;
    }
    // The table itself, and what the row, the body and the table leave to it.
    if (t.type == Token::Chars) {
        // Text outside the cells: placed when the next tag comes, in front of the table when
        // more than blanks.
        tableText_ = true;
        tableTextVisible_ = tableTextVisible_ || (t.visible && t.content);
        return false;
    }
    if (start) {
        switch (k) {
        case kHtml:
            return inBodyStart(t);
        case kCaption:
            clearTo(kTable);
            insertMarker();
            insert(t);
            mode_ = Mode::InCaption;
            return false;
        case kColgroup:
        case kCol:
            clearTo(kTable);
            insert(k == kCol ? Token::implied(Token::Start, kColgroup, "colgroup") : t);
            mode_ = Mode::InColumnGroup;
            return k == kCol;
        case kTbody:
        case kTfoot:
        case kThead:
        case kTd:
        case kTh:
        case kTr:
            clearTo(kTable);
            insert(k == kTbody || k == kTfoot || k == kThead ? t : Token::implied(Token::Start, kTbody, "tbody"));
            mode_ = Mode::InTableBody;
            return !(k == kTbody || k == kTfoot || k == kThead);
        case kTable:
            inTable(Token::implied(Token::End, kTable, "table"));
            return true;
        case kStyle:
        case kScript:
            return process(Mode::InHead, t);
        case kInput:
            if (const std::string_view *type = t.value("type"); type && equalsLower(*type, "hidden")) {
                insert(t);
                pop();
                return false;
            }
            break;
        case kForm:
            if (form_ == 0) {
                form_ = insert(t).serial;
                pop();
            }
            return false;
        default:
            break;
        }
        fosterParenting_ = true;
        inBodyStart(t);
        fosterParenting_ = false;
        return false;
    }
    if (k == kTable) {
        if (inScope(kTable, kTableScope)) {
            generateImpliedEndTags();
            popUntil(kTable);
            resetMode();
        }
        return false;
    }
    if (k == kBody || k == kCaption || k == kCol || k == kColgroup || k == kHtml || k == kTbody || k == kTd
        || k == kTfoot || k == kTh || k == kThead || k == kTr)
        return false;
    fosterParenting_ = true;
    inBodyEnd(t);
    fosterParenting_ = false;
    return false;
}

bool ElementStack::inSelect(const Token &t)
{
    const bool start = t.type == Token::Start;
    const bool end = t.type == Token::End;
    const std::uint16_t k = t.kind;
    const auto endSelect = [this] {
        if (inScope(kSelect, kSelectScope)) {
            popUntil(kSelect);
            resetMode();
        }
    };
    if (mode_ == Mode::InSelectInTable
        && (k == kCaption || k == kTable || k == kTbody || k == kTfoot || k == kThead || k == kTr || k == kTd
            || k == kTh)) {
        if (start) {
            endSelect();
            return true;
        }
        if (end) {
            if (!inScope(k, kTableScope))
                return false;
            endSelect();
            return true;
        }
    }
    if (start) {
        switch (k) {
        case kHtml:
            return inBodyStart(t);
        case kOption:
            if (currentIs(kOption))
                pop();
            insert(t);
            return false;
        case kOptgroup:
            if (currentIs(kOption))
                pop();
            if (currentIs(kOptgroup))
                pop();
            insert(t);
            return false;
        case kSelect:
            endSelect();
            return false;
        case kInput:
        case kKeygen:
        case kTextarea:
            if (!inScope(kSelect, kSelectScope))
                return false;
            endSelect();
            return true;
        case kScript:
            return process(Mode::InHead, t);
        default:
            return false;
        }
    }
    if (end) {
        if (k == kOption && currentIs(kOption)) {
            pop();
        } else if (k == kOptgroup) {
            if (currentIs(kOption) && depth_ >= 2 && elements_[depth_ - 2].kind == kOptgroup)
                pop();
            if (currentIs(kOptgroup))
                pop();
        } else if (k == kSelect) {
            endSelect();
        }
    }
    return false;
}
