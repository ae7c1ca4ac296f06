#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The tokens of an HTML page, read the way an HTML5 browser's tokenizer reads them: tags with
// their attributes (names in lower case, character references decoded, the first of two
// attributes of the same name kept), text, comments and the DOCTYPE, in one pass over the bytes.
// The page comes in as UTF-8; a byte that is no valid UTF-8 passes through as it is.
// Every string_view handed to the sink holds only until the sink returns.
namespace Html {

struct Attribute {
    std::string_view name;
    std::string_view value;
};

struct StartTag {
    std::string_view name;
    const Attribute *attributes = nullptr;
    std::size_t attributeCount = 0;
    bool selfClosing = false;

    // The value of the attribute called name (in lower case), or nullptr when the tag has none.
    const std::string_view *value(std::string_view name) const;
};

struct Doctype {
    std::string_view name;
    std::string_view publicId;
    std::string_view systemId;
    bool hasPublicId = false;
    bool hasSystemId = false;
    bool forceQuirks = false; // the DOCTYPE was cut short or malformed
};

// How the text after a start tag is read: as markup, as text with character references up to
// its own end tag (title, textarea), as plain text up to its own end tag (style, xmp, iframe,
// noembed, noframes), as script (which also hides "</script>" inside "<!--<script>...-->"), or as
// plain text to the end of the page (plaintext).
enum class TextModel : std::uint8_t { Markup, Rcdata, Rawtext, ScriptData, Plaintext };

// A browser switches the model by where the start tag stands (inside svg a <style> is markup);
// textModelOf is the choice by the name alone, what a sink returns when it keeps no tree.
TextModel textModelOf(std::string_view tagName);

class TokenSink
{
public:
    virtual ~TokenSink() = default;
    // Returns how to read what follows the tag (textModelOf(tag.name) without a tree).
    virtual TextModel startTag(const StartTag &tag) = 0;
    virtual void endTag(std::string_view name) = 0;
    // Text comes in pieces: a run of text may be handed over in several calls in a row.
    virtual void text(std::string_view text) = 0;
    virtual void comment(std::string_view) {}
    virtual void doctype(const Doctype &) {}
    // Whether "<![CDATA[" opens a CDATA section here (in svg and MathML) rather than a comment.
    virtual bool cdataAllowed() { return false; }
};

class HtmlTokenizer
{
public:
    // Reads page to its end and hands its tokens to sink, in page order. Reuse one tokenizer for
    // many pages: its buffers are kept.
    void read(std::string_view page, TokenSink &sink);
    // The same for a sink of a type known at the call, with the same member functions as
    // TokenSink (results/HtmlTokenizerRead.h).
    template <class Sink>
    void readFor(std::string_view page, Sink &sink);

private:
    // A name or value as it is being read: a slice of the page while it needs no change, else
    // the tail of buffer_.
    struct Piece {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        bool inBuffer = false;
    };
    struct PendingAttribute {
        Piece name;
        Piece value;
    };

    void appendRaw(Piece &piece, const char *from, std::size_t n);
    void appendOwned(Piece &piece, std::string_view bytes);
    void appendLower(Piece &piece, const char *from, std::size_t n);
    std::string_view view(const Piece &piece) const;

    template <class Sink>
    void textSlice(Sink &sink, const char *from, const char *to);
    template <class Sink>
    void textOwned(Sink &sink, std::string_view bytes);
    template <class Sink>
    void flushText(Sink &sink);

    // The character reference that starts after the '&' at from: how far it reaches and what it
    // stands for (referenceText_), or from itself when it is none and the '&' stays as text.
    const char *reference(const char *from, bool inAttribute);

    void appendBefore(Piece &piece, const char *at, std::string_view literal);

    void startTagToken(bool endTag);
    // Hands the tag to the sink; for a start tag, returns how to read what follows.
    template <class Sink>
    TextModel emitTag(Sink &sink);
    template <class Sink>
    void emitComment(Sink &sink);
    template <class Sink>
    void emitDoctype(Sink &sink);
    void keepFirstAttributes();

    const char *base_ = nullptr;
    const char *end_ = nullptr;
    std::string normalized_; // the page with CR LF and lone CR as LF, where it holds a CR
    std::string buffer_;
    std::vector<PendingAttribute> pending_;
    std::vector<Attribute> attributes_;
    std::size_t attributeCount_ = 0;
    std::vector<std::uint32_t> order_;
    Piece tagName_;
    bool endTag_ = false;
    bool selfClosing_ = false;
    std::string rawName_; // the start tag whose end tag ends the raw text being read
    Piece comment_;
    Piece doctypeName_;
    Piece publicId_;
    Piece systemId_;
    bool hasPublicId_ = false;
    bool hasSystemId_ = false;
    bool forceQuirks_ = false;
    const char *textFrom_ = nullptr;
    const char *textTo_ = nullptr;
    char reference_[4] = {};
    std::string_view referenceText_;
};

} // namespace Html
