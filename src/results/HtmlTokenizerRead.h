#pragma once

// How the tokenizer reads, for a sink whose type is known where it is used (the reader of
// links, whose calls then cost no virtual dispatch); HtmlTokenizer::read is this for any
// TokenSink. Include only where readFor is instantiated.
#include "results/HtmlTokenizer.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Html {

namespace detail {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

enum : std::uint8_t {
    kSpace = 1,
    kAlpha = 2,
    kUpper = 4,
    kDigit = 8,
    kHex = 16,
    kTagNameStop = 32,   // space, '/', '>', NUL
    kAttributeStop = 64, // and '='
    kUnquotedStop = 128, // space, '&', '>', NUL
};

constexpr std::array<std::uint8_t, 256> makeClasses()
{
    std::array<std::uint8_t, 256> c{};
    for (unsigned char s : {'\t', '\n', '\f', '\r', ' '})
        c[s] |= kSpace | kTagNameStop | kAttributeStop | kUnquotedStop;
    for (int i = 'a'; i <= 'z'; ++i)
        c[i] |= kAlpha;
    for (int i = 'A'; i <= 'Z'; ++i)
        c[i] |= kAlpha | kUpper;
    for (int i = '0'; i <= '9'; ++i)
        c[i] |= kDigit | kHex;
    for (int i = 0; i < 6; ++i)
        c['a' + i] |= kHex, c['A' + i] |= kHex;
    for (unsigned char s : {'/', '>', '\0'})
        c[s] |= kTagNameStop | kAttributeStop;
    c['='] |= kAttributeStop;
    for (unsigned char s : {'&', '>', '\0'})
        c[s] |= kUnquotedStop;
    return c;
}

constexpr std::array<std::uint8_t, 256> kClass = makeClasses();

inline std::uint8_t cls(char c)
{
    return kClass[static_cast<unsigned char>(c)];
}

inline bool isSpace(char c)
{
    return cls(c) & kSpace;
}

inline bool isAlpha(char c)
{
    return cls(c) & kAlpha;
}

inline bool isAlnum(char c)
{
    return cls(c) & (kAlpha | kDigit);
}

inline char lower(char c)
{
    return (cls(c) & kUpper) ? char(c + ('a' - 'A')) : c;
}

inline bool equalsLower(const char *text, std::size_t n, std::string_view lowerCase)
{
    if (n != lowerCase.size())
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (lower(text[i]) != lowerCase[i])
            return false;
    }
    return true;
}

// The first of c at or after from, remembered: while from has not passed the place found,
// the place is still the first, so a page costs one memchr pass per byte searched for.
struct NextByte {
    const char *at = nullptr;

    const char *from(const char *p, const char *end, char c)
    {
        if (at < p) {
            const void *found = std::memchr(p, static_cast<unsigned char>(c), std::size_t(end - p));
            at = found ? static_cast<const char *>(found) : end;
        }
        return at;
    }
};

inline // The first quote, '&' or NUL from p on: where a quoted attribute value ends or needs more than a
       // copy. Sixteen bytes at a time: values run to hundreds of bytes (tracking parameters).
    const char *
    valueStop(const char *p, const char *end, char quote)
{
#if defined(__SSE2__)
    const __m128i q = _mm_set1_epi8(quote);
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, q), _mm_cmpeq_epi8(v, amp)),
                                         _mm_cmpeq_epi8(v, zero));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p < end && *p != quote && *p != '&' && *p != '\0')
        ++p;
    return p;
}

enum class State : std::uint8_t {
    Data,
    Rcdata,
    Rawtext,
    ScriptData,
    Plaintext,
    TagOpen,
    EndTagOpen,
    TagName,
    ScriptEscaped,
    ScriptEscapedDash,
    ScriptEscapedDashDash,
    ScriptDoubleEscaped,
    ScriptDoubleEscapedDash,
    ScriptDoubleEscapedDashDash,
    BeforeAttributeName,
    AttributeName,
    AfterAttributeName,
    BeforeAttributeValue,
    ValueDoubleQuoted,
    ValueSingleQuoted,
    ValueUnquoted,
    AfterAttributeValue,
    SelfClosingStartTag,
    BogusComment,
    MarkupDeclarationOpen,
    CommentStart,
    CommentStartDash,
    Comment,
    CommentEndDash,
    CommentEnd,
    CommentEndBang,
    Doctype,
    BeforeDoctypeName,
    DoctypeName,
    AfterDoctypeName,
    BeforeIdentifier, // after PUBLIC or SYSTEM and its blanks
    Identifier,       // a quoted public or system identifier
    AfterPublicId,
    AfterSystemId,
    BogusDoctype,
};

} // namespace detail

using namespace detail;

inline void HtmlTokenizer::appendRaw(Piece &piece, const char *from, std::size_t n)
{
    if (n == 0)
        return;
    const auto at = std::uint32_t(from - base_);
    if (!piece.inBuffer && (piece.length == 0 || piece.offset + piece.length == at)) {
        if (piece.length == 0)
            piece.offset = at;
        piece.length += std::uint32_t(n);
        return;
    }
    appendOwned(piece, std::string_view(from, n));
}

inline std::string_view HtmlTokenizer::view(const Piece &piece) const
{
    return std::string_view((piece.inBuffer ? buffer_.data() : base_) + piece.offset, piece.length);
}

inline void HtmlTokenizer::startTagToken(bool endTag)
{
    buffer_.clear();
    pending_.clear();
    tagName_ = Piece();
    endTag_ = endTag;
    selfClosing_ = false;
}

template <class Sink>
void HtmlTokenizer::flushText(Sink &sink)
{
    if (textFrom_ != textTo_)
        sink.text(std::string_view(textFrom_, std::size_t(textTo_ - textFrom_)));
    textFrom_ = textTo_ = nullptr;
}

template <class Sink>
void HtmlTokenizer::textSlice(Sink &sink, const char *from, const char *to)
{
    if (from == to)
        return;
    if (textTo_ != from) {
        flushText(sink);
        textFrom_ = from;
    }
    textTo_ = to;
}

template <class Sink>
void HtmlTokenizer::textOwned(Sink &sink, std::string_view bytes)
{
    flushText(sink);
    sink.text(bytes);
}

template <class Sink>
TextModel HtmlTokenizer::emitTag(Sink &sink)
{
    flushText(sink);
    if (endTag_) {
        sink.endTag(view(tagName_));
        return TextModel::Markup;
    }
    // A tag of one attribute or none, as most are, has no second of a name to drop.
    if (pending_.empty()) {
        attributeCount_ = 0;
    } else if (pending_.size() == 1 && !attributes_.empty()) {
        attributes_[0] = {view(pending_[0].name), view(pending_[0].value)};
        attributeCount_ = 1;
    } else {
        keepFirstAttributes();
    }
    StartTag tag;
    tag.name = view(tagName_);
    tag.attributes = attributes_.data();
    tag.attributeCount = attributeCount_;
    tag.selfClosing = selfClosing_;
    const TextModel model = sink.startTag(tag);
    if (model != TextModel::Markup)
        rawName_.assign(tag.name.data(), tag.name.size());
    return model;
}

template <class Sink>
void HtmlTokenizer::emitComment(Sink &sink)
{
    flushText(sink);
    sink.comment(view(comment_));
}

template <class Sink>
void HtmlTokenizer::emitDoctype(Sink &sink)
{
    flushText(sink);
    Doctype d;
    d.name = view(doctypeName_);
    d.publicId = view(publicId_);
    d.systemId = view(systemId_);
    d.hasPublicId = hasPublicId_;
    d.hasSystemId = hasSystemId_;
    d.forceQuirks = forceQuirks_;
    sink.doctype(d);
}

template <class Sink>
void HtmlTokenizer::readFor(std::string_view page, Sink &sink)
{
    if (page.empty())
        return;
    // Line ends are one LF before any state sees them.
    if (std::memchr(page.data(), '\r', page.size()) != nullptr) {
        normalized_.clear();
        normalized_.reserve(page.size());
        const char *p = page.data();
        const char *const pageEnd = p + page.size();
        while (p < pageEnd) {
            const void *cr = std::memchr(p, '\r', std::size_t(pageEnd - p));
            const char *stop = cr ? static_cast<const char *>(cr) : pageEnd;
            normalized_.append(p, std::size_t(stop - p));
            if (stop == pageEnd)
                break;
            normalized_.push_back('\n');
            p = stop + 1;
            if (p < pageEnd && *p == '\n')
                ++p;
        }
        page = normalized_;
    }
    base_ = page.data();
    end_ = base_ + page.size();
    const char *const end = end_;
    const char *p = base_;
    textFrom_ = textTo_ = nullptr;

    NextByte nextLt;
    NextByte nextAmp;
    NextByte nextNul;
    State state = State::Data;
    const char *lt = nullptr; // the '<' that opened the tag or end tag being read
    bool readingPublic = false;
    char quote = 0;

    auto afterTag = [&](TextModel model) {
        switch (model) {
        case TextModel::Markup:
            return State::Data;
        case TextModel::Rcdata:
            return State::Rcdata;
        case TextModel::Rawtext:
            return State::Rawtext;
        case TextModel::ScriptData:
            return State::ScriptData;
        case TextModel::Plaintext:
            return State::Plaintext;
        }
        return State::Data;
    };
    // "</name" in raw text at at: its end tag when name is the one that opened it and a blank,
    // '/' or '>' follows, else text; back is the state the text goes on in.
    auto rawEndTag = [&](const char *at, State back) {
        const char *q = at + 2;
        while (q < end && isAlpha(*q))
            ++q;
        const std::size_t n = std::size_t(q - (at + 2));
        if (n > 0 && q < end && (isSpace(*q) || *q == '/' || *q == '>') && equalsLower(at + 2, n, rawName_)) {
            startTagToken(true);
            appendLower(tagName_, at + 2, n);
            p = q + 1;
            if (*q == '>')
                state = afterTag(emitTag(sink));
            else
                state = *q == '/' ? State::SelfClosingStartTag : State::BeforeAttributeName;
            return;
        }
        textSlice(sink, at, q);
        p = q;
        state = back;
    };
    auto newAttribute = [&]() -> PendingAttribute & {
        pending_.emplace_back();
        return pending_.back();
    };
    auto startComment = [&]() {
        buffer_.clear();
        comment_ = Piece();
    };
    // The attributes of a tag as pages mostly write them, without a round through the states
    // for each byte class; anything else (a NUL, a reference, the end of the page) hands over to
    // the states where it stands.
    auto attributes = [&]() {
        for (;;) {
            while (p < end && isSpace(*p))
                ++p;
            if (p == end) {
                state = State::Data;
                return;
            }
            char c = *p;
            if (c == '>') {
                ++p;
                state = afterTag(emitTag(sink));
                return;
            }
            if (c == '/') {
                ++p;
                state = State::SelfClosingStartTag;
                return;
            }
            if (c == '\0') {
                state = State::BeforeAttributeName;
                return;
            }
            PendingAttribute &a = newAttribute();
            const char *q = p + 1;
            std::uint8_t seen = cls(c);
            while (q < end && !(cls(*q) & kAttributeStop))
                seen |= cls(*q++);
            if (seen & kUpper)
                appendLower(a.name, p, std::size_t(q - p));
            else
                appendRaw(a.name, p, std::size_t(q - p));
            p = q;
            if (p == end) {
                state = State::Data;
                return;
            }
            c = *p;
            if (c == '\0') {
                state = State::AttributeName;
                return;
            }
            if (isSpace(c)) {
                while (p < end && isSpace(*p))
                    ++p;
                if (p == end) {
                    state = State::Data;
                    return;
                }
                if (*p != '=')
                    continue;
            } else if (c != '=') {
                continue;
            }
            ++p;
            while (p < end && isSpace(*p))
                ++p;
            if (p == end) {
                state = State::Data;
                return;
            }
            c = *p;
            if (c == '"' || c == '\'') {
                quote = c;
                const char *v = p + 1;
                const char *stop = valueStop(v, end, quote);
                if (stop == end || *stop != quote) {
                    p = v;
                    state = quote == '"' ? State::ValueDoubleQuoted : State::ValueSingleQuoted;
                    return;
                }
                appendRaw(a.value, v, std::size_t(stop - v));
                p = stop + 1;
                if (p < end && isSpace(*p))
                    ++p;
                continue;
            }
            if (c == '>') {
                ++p;
                state = afterTag(emitTag(sink));
                return;
            }
            q = p;
            while (q < end && !(cls(*q) & kUnquotedStop))
                ++q;
            if (q == end || *q == '&' || *q == '\0') {
                state = State::ValueUnquoted;
                return;
            }
            appendRaw(a.value, p, std::size_t(q - p));
            p = q + 1;
            if (*q == '>') {
                state = afterTag(emitTag(sink));
                return;
            }
        }
    };

    for (;;) {
        switch (state) {
        case State::Data:
            // Text and plain tags one after another without a round through the states: most of
            // a page is those.
            while (state == State::Data) {
                const char *const stop = std::min(nextLt.from(p, end, '<'), nextAmp.from(p, end, '&'));
                textSlice(sink, p, stop);
                if (stop == end) {
                    flushText(sink);
                    return;
                }
                p = stop + 1;
                if (*stop == '&') {
                    const char *after = reference(p, false);
                    if (after == p) {
                        textSlice(sink, stop, p);
                    } else {
                        textOwned(sink, referenceText_);
                        p = after;
                    }
                    continue;
                }
                lt = stop;
                const bool endTag = p + 1 < end && *p == '/' && isAlpha(p[1]);
                if (!endTag && !(p < end && isAlpha(*p))) {
                    state = State::TagOpen;
                    break;
                }
                if (endTag)
                    ++p;
                startTagToken(endTag);
                const char *q = p;
                std::uint8_t seen = 0;
                while (q < end && !(cls(*q) & kTagNameStop))
                    seen |= cls(*q++);
                if (seen & kUpper)
                    appendLower(tagName_, p, std::size_t(q - p));
                else
                    appendRaw(tagName_, p, std::size_t(q - p));
                p = q;
                if (p < end && *p == '>') {
                    ++p;
                    state = afterTag(emitTag(sink));
                } else if (p < end && isSpace(*p)) {
                    ++p;
                    attributes();
                } else {
                    state = State::TagName;
                }
            }
            break;
        case State::Rcdata:
        case State::Rawtext:
        case State::ScriptData:
        case State::Plaintext: {
            const char *stop = nextNul.from(p, end, '\0');
            if (state != State::Plaintext)
                stop = std::min(stop, nextLt.from(p, end, '<'));
            if (state == State::Rcdata)
                stop = std::min(stop, nextAmp.from(p, end, '&'));
            textSlice(sink, p, stop);
            if (stop == end) {
                flushText(sink);
                return;
            }
            p = stop + 1;
            if (*stop == '\0') {
                textOwned(sink, kReplacement);
            } else if (*stop == '&') {
                const char *after = reference(p, false);
                if (after == p) {
                    textSlice(sink, stop, p);
                } else {
                    textOwned(sink, referenceText_);
                    p = after;
                }
            } else if (p < end && *p == '/') {
                rawEndTag(stop, state);
            } else if (state == State::ScriptData && p < end && *p == '!') {
                // "<!--" opens the escaped part, in which "<script" hides a "</script>".
                ++p;
                textSlice(sink, stop, p);
                if (p + 1 < end && p[0] == '-' && p[1] == '-') {
                    p += 2;
                    textSlice(sink, p - 2, p);
                    state = State::ScriptEscapedDashDash;
                } else if (p < end && *p == '-') {
                    ++p;
                    textSlice(sink, p - 1, p);
                }
            } else {
                textSlice(sink, stop, p);
            }
            break;
        }
        case State::ScriptEscaped:
        case State::ScriptEscapedDash:
        case State::ScriptEscapedDashDash:
        case State::ScriptDoubleEscaped:
        case State::ScriptDoubleEscapedDash:
        case State::ScriptDoubleEscapedDashDash: {
            const bool doubled = state >= State::ScriptDoubleEscaped;
            if (p == end) {
                flushText(sink);
                return;
            }
            const char c = *p;
            if (c == '-') {
                ++p;
                textSlice(sink, p - 1, p);
                if (state == State::ScriptEscaped || state == State::ScriptDoubleEscaped)
                    state = doubled ? State::ScriptDoubleEscapedDash : State::ScriptEscapedDash;
                else
                    state = doubled ? State::ScriptDoubleEscapedDashDash : State::ScriptEscapedDashDash;
            } else if (c == '\0') {
                ++p;
                textOwned(sink, kReplacement);
                state = doubled ? State::ScriptDoubleEscaped : State::ScriptEscaped;
            } else if (c == '>'
                       && (state == State::ScriptEscapedDashDash || state == State::ScriptDoubleEscapedDashDash)) {
                ++p;
                textSlice(sink, p - 1, p);
                state = State::ScriptData;
            } else if (c == '<' && !doubled) {
                const char *at = p;
                ++p;
                if (p < end && *p == '/') {
                    rawEndTag(at, State::ScriptEscaped);
                } else if (p < end && isAlpha(*p)) {
                    // "<script" followed by a blank, '/' or '>' doubles the escape.
                    const char *q = p;
                    while (q < end && isAlpha(*q))
                        ++q;
                    if (q < end && (isSpace(*q) || *q == '/' || *q == '>')) {
                        state = equalsLower(p, std::size_t(q - p), "script") ? State::ScriptDoubleEscaped
                                                                             : State::ScriptEscaped;
                        ++q;
                    } else {
                        state = State::ScriptEscaped;
                    }
                    textSlice(sink, at, q);
                    p = q;
                } else {
                    textSlice(sink, at, p);
                    state = State::ScriptEscaped;
                }
            } else if (c == '<') {
                ++p;
                textSlice(sink, p - 1, p);
                state = State::ScriptDoubleEscaped;
                if (p < end && *p == '/') {
                    // "</script" followed by a blank, '/' or '>' ends the doubled escape.
                    const char *q = ++p;
                    while (q < end && isAlpha(*q))
                        ++q;
                    if (q < end && (isSpace(*q) || *q == '/' || *q == '>')) {
                        if (equalsLower(p, std::size_t(q - p), "script"))
                            state = State::ScriptEscaped;
                        ++q;
                    }
                    textSlice(sink, p - 1, q);
                    p = q;
                }
            } else {
                const char *q = p + 1;
                if (state == State::ScriptEscaped || state == State::ScriptDoubleEscaped) {
                    while (q < end && *q != '-' && *q != '<' && *q != '\0')
                        ++q;
                }
                textSlice(sink, p, q);
                p = q;
                state = doubled ? State::ScriptDoubleEscaped : State::ScriptEscaped;
            }
            break;
        }
        case State::TagOpen:
            if (p == end) {
                textSlice(sink, lt, p);
                state = State::Data;
            } else if (*p == '!') {
                ++p;
                state = State::MarkupDeclarationOpen;
            } else if (*p == '/') {
                ++p;
                state = State::EndTagOpen;
            } else if (isAlpha(*p)) {
                startTagToken(false);
                state = State::TagName;
            } else if (*p == '>') {
                ++p;
                textSlice(sink, lt, p);
                state = State::Data;
            } else if (*p == '?') {
                startComment();
                state = State::BogusComment;
            } else {
                textSlice(sink, lt, p);
                state = State::Data;
            }
            break;
        case State::EndTagOpen:
            if (p == end) {
                textSlice(sink, lt, p);
                state = State::Data;
            } else if (isAlpha(*p)) {
                startTagToken(true);
                state = State::TagName;
            } else if (*p == '>') {
                ++p;
                state = State::Data;
            } else {
                startComment();
                state = State::BogusComment;
            }
            break;
        case State::TagName: {
            const char *q = p;
            std::uint8_t seen = 0;
            while (q < end && !(cls(*q) & kTagNameStop))
                seen |= cls(*q++);
            if (seen & kUpper)
                appendLower(tagName_, p, std::size_t(q - p));
            else
                appendRaw(tagName_, p, std::size_t(q - p));
            p = q;
            if (p == end) {
                state = State::Data;
                break;
            }
            const char c = *p++;
            if (c == '>')
                state = afterTag(emitTag(sink));
            else if (c == '/')
                state = State::SelfClosingStartTag;
            else if (c == '\0')
                appendOwned(tagName_, kReplacement);
            else
                attributes();
            break;
        }
        case State::BeforeAttributeName:
        case State::AfterAttributeName: {
            while (p < end && isSpace(*p))
                ++p;
            if (p == end) {
                state = State::Data;
                break;
            }
            const char c = *p;
            if (c == '>') {
                ++p;
                state = afterTag(emitTag(sink));
            } else if (c == '/') {
                ++p;
                state = State::SelfClosingStartTag;
            } else if (c == '=' && state == State::AfterAttributeName) {
                ++p;
                state = State::BeforeAttributeValue;
            } else {
                PendingAttribute &a = newAttribute();
                if (c == '\0')
                    appendOwned(a.name, kReplacement);
                else
                    appendLower(a.name, p, 1);
                ++p;
                state = State::AttributeName;
            }
            break;
        }
        case State::AttributeName: {
            const char *q = p;
            while (q < end && !(cls(*q) & kAttributeStop))
                ++q;
            appendLower(pending_.back().name, p, std::size_t(q - p));
            p = q;
            if (p == end) {
                state = State::Data;
                break;
            }
            const char c = *p++;
            if (c == '=')
                state = State::BeforeAttributeValue;
            else if (c == '>')
                state = afterTag(emitTag(sink));
            else if (c == '/')
                state = State::SelfClosingStartTag;
            else if (c == '\0')
                appendOwned(pending_.back().name, kReplacement);
            else
                state = State::AfterAttributeName;
            break;
        }
        case State::BeforeAttributeValue:
            while (p < end && isSpace(*p))
                ++p;
            if (p == end) {
                state = State::Data;
            } else if (*p == '"' || *p == '\'') {
                quote = *p++;
                state = quote == '"' ? State::ValueDoubleQuoted : State::ValueSingleQuoted;
            } else if (*p == '>') {
                ++p;
                state = afterTag(emitTag(sink));
            } else {
                state = State::ValueUnquoted;
            }
            break;
        case State::ValueDoubleQuoted:
        case State::ValueSingleQuoted:
        case State::ValueUnquoted: {
            Piece &value = pending_.back().value;
            const bool unquoted = state == State::ValueUnquoted;
            const char *q = p;
            if (unquoted) {
                while (q < end && !(cls(*q) & kUnquotedStop))
                    ++q;
            } else {
                q = valueStop(p, end, quote);
            }
            appendRaw(value, p, std::size_t(q - p));
            p = q;
            if (p == end) {
                state = State::Data;
                break;
            }
            const char c = *p++;
            if (c == '&') {
                const char *after = reference(p, true);
                if (after == p) {
                    appendRaw(value, p - 1, 1);
                } else {
                    appendOwned(value, referenceText_);
                    p = after;
                }
            } else if (c == '\0') {
                appendOwned(value, kReplacement);
            } else if (!unquoted) {
                state = State::AfterAttributeValue;
            } else if (c == '>') {
                state = afterTag(emitTag(sink));
            } else {
                state = State::BeforeAttributeName;
            }
            break;
        }
        case State::AfterAttributeValue:
        case State::SelfClosingStartTag:
            if (p == end) {
                state = State::Data;
            } else if (*p == '>') {
                ++p;
                if (state == State::SelfClosingStartTag)
                    selfClosing_ = true;
                state = afterTag(emitTag(sink));
            } else if (*p == '/' && state == State::AfterAttributeValue) {
                ++p;
                state = State::SelfClosingStartTag;
            } else {
                if (isSpace(*p) && state == State::AfterAttributeValue)
                    ++p;
                state = State::BeforeAttributeName;
            }
            break;
        case State::BogusComment: {
            const void *gt = std::memchr(p, '>', std::size_t(end - p));
            const char *stop = gt ? static_cast<const char *>(gt) : end;
            while (p < stop) {
                const void *nul = std::memchr(p, '\0', std::size_t(stop - p));
                const char *q = nul ? static_cast<const char *>(nul) : stop;
                appendRaw(comment_, p, std::size_t(q - p));
                p = q;
                if (p < stop) {
                    appendOwned(comment_, kReplacement);
                    ++p;
                }
            }
            emitComment(sink);
            p = stop == end ? end : stop + 1;
            state = State::Data;
            break;
        }
        case State::MarkupDeclarationOpen:
            startComment();
            if (end - p >= 2 && p[0] == '-' && p[1] == '-') {
                p += 2;
                state = State::CommentStart;
            } else if (end - p >= 7 && equalsLower(p, 7, "doctype")) {
                p += 7;
                doctypeName_ = publicId_ = systemId_ = Piece();
                hasPublicId_ = hasSystemId_ = forceQuirks_ = false;
                state = State::Doctype;
            } else if (end - p >= 7 && std::memcmp(p, "[CDATA[", 7) == 0 && sink.cdataAllowed()) {
                p += 7;
                const std::string_view rest(p, std::size_t(end - p));
                const std::size_t close = rest.find("]]>");
                const char *stop = close == std::string_view::npos ? end : p + close;
                while (p < stop) {
                    const void *nul = std::memchr(p, '\0', std::size_t(stop - p));
                    const char *q = nul ? static_cast<const char *>(nul) : stop;
                    textSlice(sink, p, q);
                    p = q;
                    if (p < stop) {
                        textOwned(sink, kReplacement);
                        ++p;
                    }
                }
                p = stop == end ? end : stop + 3;
                state = State::Data;
            } else {
                state = State::BogusComment;
            }
            break;
        case State::CommentStart:
        case State::CommentStartDash:
        case State::CommentEndDash:
        case State::CommentEnd:
        case State::CommentEndBang: {
            if (p == end) {
                emitComment(sink);
                state = State::Data;
                break;
            }
            const char c = *p++;
            const bool start = state == State::CommentStart || state == State::CommentStartDash;
            const std::string_view before = state == State::CommentStart     ? ""
                                            : state == State::CommentEnd     ? "--"
                                            : state == State::CommentEndBang ? "--!"
                                                                             : "-";
            if (c == '>' && state != State::CommentEndDash) {
                emitComment(sink);
                state = State::Data;
            } else if (c == '-' && state != State::CommentEnd && state != State::CommentEndBang) {
                state = state == State::CommentStart ? State::CommentStartDash : State::CommentEnd;
            } else if (c == '-' && state == State::CommentEnd) {
                appendBefore(comment_, p - 1, "-");
            } else if (c == '-') {
                appendBefore(comment_, p - 1, "--!");
                state = State::CommentEndDash;
            } else if (c == '!' && state == State::CommentEnd) {
                state = State::CommentEndBang;
            } else if (c == '\0') {
                appendBefore(comment_, p - 1, before);
                appendOwned(comment_, kReplacement);
                // Right after "<!--" a NUL leaves the state as it was.
                if (!start)
                    state = State::Comment;
            } else {
                appendBefore(comment_, p - 1, before);
                appendRaw(comment_, p - 1, 1);
                state = State::Comment;
            }
            break;
        }
        case State::Comment: {
            const char *q = p;
            while (q < end && *q != '-' && *q != '\0')
                ++q;
            appendRaw(comment_, p, std::size_t(q - p));
            p = q;
            if (p == end) {
                emitComment(sink);
                state = State::Data;
            } else if (*p++ == '-') {
                state = State::CommentEndDash;
            } else {
                appendOwned(comment_, kReplacement);
            }
            break;
        }
        case State::Doctype:
        case State::BeforeDoctypeName:
            if (p < end && isSpace(*p)) {
                ++p;
                state = State::BeforeDoctypeName;
            } else if (p == end || (*p == '>' && state == State::BeforeDoctypeName)) {
                forceQuirks_ = true;
                if (p < end)
                    ++p;
                emitDoctype(sink);
                state = State::Data;
            } else if (state == State::Doctype) {
                state = State::BeforeDoctypeName;
            } else {
                if (*p == '\0')
                    appendOwned(doctypeName_, kReplacement);
                else
                    appendLower(doctypeName_, p, 1);
                ++p;
                state = State::DoctypeName;
            }
            break;
        case State::DoctypeName: {
            const char *q = p;
            while (q < end && !(cls(*q) & kTagNameStop && *q != '/'))
                ++q;
            appendLower(doctypeName_, p, std::size_t(q - p));
            p = q;
            if (p == end) {
                forceQuirks_ = true;
                emitDoctype(sink);
                state = State::Data;
            } else if (*p == '>') {
                ++p;
                emitDoctype(sink);
                state = State::Data;
            } else if (*p == '\0') {
                ++p;
                appendOwned(doctypeName_, kReplacement);
            } else {
                ++p;
                state = State::AfterDoctypeName;
            }
            break;
        }
        case State::AfterDoctypeName:
            while (p < end && isSpace(*p))
                ++p;
            if (p == end) {
                forceQuirks_ = true;
                emitDoctype(sink);
                state = State::Data;
            } else if (*p == '>') {
                ++p;
                emitDoctype(sink);
                state = State::Data;
            } else if (end - p >= 6 && (equalsLower(p, 6, "public") || equalsLower(p, 6, "system"))) {
                readingPublic = lower(*p) == 'p';
                p += 6;
                state = State::BeforeIdentifier;
            } else {
                forceQuirks_ = true;
                state = State::BogusDoctype;
            }
            break;
        case State::BeforeIdentifier:
        case State::AfterPublicId:
            while (p < end && isSpace(*p))
                ++p;
            if (p == end) {
                forceQuirks_ = true;
                emitDoctype(sink);
                state = State::Data;
            } else if (*p == '"' || *p == '\'') {
                quote = *p++;
                if (state == State::AfterPublicId)
                    readingPublic = false;
                (readingPublic ? hasPublicId_ : hasSystemId_) = true;
                state = State::Identifier;
            } else if (*p == '>') {
                ++p;
                forceQuirks_ = forceQuirks_ || state == State::BeforeIdentifier;
                emitDoctype(sink);
                state = State::Data;
            } else {
                forceQuirks_ = true;
                state = State::BogusDoctype;
            }
            break;
        case State::Identifier: {
            Piece &id = readingPublic ? publicId_ : systemId_;
            const char *q = p;
            while (q < end && *q != quote && *q != '>' && *q != '\0')
                ++q;
            appendRaw(id, p, std::size_t(q - p));
            p = q;
            if (p == end) {
                forceQuirks_ = true;
                emitDoctype(sink);
                state = State::Data;
            } else if (*p == '\0') {
                ++p;
                appendOwned(id, kReplacement);
            } else if (*p++ == '>') {
                forceQuirks_ = true;
                emitDoctype(sink);
                state = State::Data;
            } else {
                state = readingPublic ? State::AfterPublicId : State::AfterSystemId;
            }
            break;
        }
        case State::AfterSystemId:
            while (p < end && isSpace(*p))
                ++p;
            if (p == end) {
                forceQuirks_ = true;
                emitDoctype(sink);
                state = State::Data;
            } else if (*p == '>') {
                ++p;
                emitDoctype(sink);
                state = State::Data;
            } else {
                state = State::BogusDoctype;
            }
            break;
        case State::BogusDoctype: {
            const void *gt = std::memchr(p, '>', std::size_t(end - p));
            p = gt ? static_cast<const char *>(gt) + 1 : end;
            emitDoctype(sink);
            state = State::Data;
            break;
        }
        }
    }
}

} // namespace Html
