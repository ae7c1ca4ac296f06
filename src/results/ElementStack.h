#pragma once

#include "results/HtmlTokenizer.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The open elements of a page as an HTML5 tree builder keeps them while it reads, for rules that
// pick links by their ancestors' tag, id and classes. It follows the tree builder's insertion
// modes: the implied html, head and body; void elements; the implied ends of p, li, dt/dd,
// option and of table cells, rows and sections (with the implied tbody and tr); end tags that
// close to their open element and stop at a block; the active formatting elements, reopened
// where a block cut them off, and the adoption agency's moves of the open elements; foster
// parenting of what stands in a table outside its cells; select, svg and MathML.
//
// What it does not do, since it keeps no tree: the ancestors told for an element are those it
// had when it was read. Where the tree builder later moves what came before (the adoption agency
// takes a block out of a misnested <b>, foster parenting puts content in front of a table) or a
// later <body> adds attributes to the body, a browser's tree differs from what was told, and its
// links may stand in another order than they were read. No <template> contents, no noscript as
// raw text (a reader without scripts). id and classes are empty where the element has none.
class ElementStack
{
public:
    enum class Space : std::uint8_t { Html, Svg, MathMl };

    struct Element {
        // Lower case; svg's own mixed case for svg elements (foreignObject). It views a name of
        // the program's own or one the stack keeps until it is cleared.
        std::string_view tag;
        std::string id;
        std::string classes; // the class attribute as it stands
        bool hasId = false;
        bool hasClass = false;
        Space space = Space::Html;
        std::uint16_t kind = 0;
        std::uint32_t serial = 0;
        std::uint32_t parent = 0; // serial of the element it is a child of in the tree; 0: none
        bool integrationPoint = false;
        bool inFormatting = false; // listed as an active formatting element
        // All attributes of a formatting element (name, '\0', value, '\0', ...), which its
        // copies carry; empty for other elements.
        std::string attributes;

        // The value of a formatting element's attribute, when it has it.
        bool attribute(std::string_view name, std::string_view &value) const;
        // The href of an <a>, asked for each link, found without a search.
        bool href(std::string_view &value) const
        {
            if (hrefSize == 0)
                return false;
            value = std::string_view(attributes).substr(hrefAt, hrefSize - 1);
            return true;
        }
        std::uint32_t hrefAt = 0;
        std::uint32_t hrefSize = 0; // 0: no href; else its length + 1
    };

    // Told of every HTML <a> the stack inserts, the copies that reopen a link included.
    class Watcher
    {
    public:
        virtual ~Watcher() = default;
        virtual void linkInserted(const ElementStack &stack, std::size_t index) = 0;
        // Every other element, when the watcher asked for them.
        virtual void elementInserted(const ElementStack &, std::size_t) {}
    };

    ElementStack();

    void setWatcher(Watcher *watcher, bool everyElement = false)
    {
        watcher_ = watcher;
        everyElement_ = everyElement;
    }
    // Forgets the page read before.
    void clear();

    // The tokens of the page in order; startTag says how to read what follows the tag.
    Html::TextModel startTag(const Html::StartTag &tag);
    void endTag(std::string_view name);
    void text(std::string_view text)
    {
        if (textMatters())
            placeText(text);
    }
    void comment();
    void doctype(const Html::Doctype &doctype);
    // The end of the page: text left in a table is placed.
    void finish();
    // Whether a CDATA section can stand here (inside svg or MathML).
    bool cdataAllowed() const;
    // Whether text read now could change the open elements. Text of a script or style cannot,
    // nor text in the body while no formatting element waits to be reopened and a frameset can
    // no longer replace the body: most text of a page.
    bool textMatters() const
    {
        return mode_ != Mode::Text
               && !(mode_ == Mode::InBody && !framesetOk_ && depth_ > 0 && elements_[depth_ - 1].space == Space::Html
                    && (formattingSize_ == 0 || formatting_[formattingSize_ - 1].serial == 0
                        || formatting_[formattingSize_ - 1].open));
    }

    std::size_t size() const { return depth_; }
    const Element &operator[](std::size_t i) const { return elements_[i]; }
    // The ancestors of the element at index, the root first, as the tree holds them.
    void ancestors(std::size_t index, std::vector<const Element *> &out) const;

private:
    enum class Mode : std::uint8_t {
        Initial,
        BeforeHtml,
        BeforeHead,
        InHead,
        InHeadNoscript,
        AfterHead,
        InBody,
        Text,
        InTable,
        InCaption,
        InColumnGroup,
        InTableBody,
        InRow,
        InCell,
        InSelect,
        InSelectInTable,
        InFrameset,
        AfterFrameset,
    };
    struct Token;
    struct Formatting {
        std::uint32_t serial = 0; // 0: a marker
        std::uint16_t kind = 0;
        bool open = false;
        Element element; // what a copy is made from, kept once the element is closed
    };

    void placeText(std::string_view text);
    void announce(std::size_t index);
    bool process(Mode mode, const Token &token);
    bool inBodyStart(const Token &token);
    bool inBodyEnd(const Token &token);
    bool inTable(const Token &token);
    bool inSelect(const Token &token);
    bool inForeign(const Token &token);
    bool foreignFor(const Token &token) const;

    Element &insert(const Token &token, Space space = Space::Html);
    Element &insertCopy(const Element &model);
    Element &place(std::uint16_t kind, std::string_view tag, Space space);
    void pop();
    void popUntil(std::uint16_t kind);
    void removeAt(std::size_t index);
    std::size_t indexOf(std::uint32_t serial) const;
    const Element &current() const { return elements_[depth_ - 1]; }
    bool currentIs(std::uint16_t kind) const;
    bool inScope(std::uint16_t kind, int variant) const;
    bool inScopeSerial(std::uint32_t serial) const;
    void generateImpliedEndTags(std::uint16_t except = 0);
    void closeP();
    void resetMode();
    void clearTo(std::uint16_t a, std::uint16_t b = 0, std::uint16_t c = 0);
    void dispatch(const Token &token);
    const Element *find(std::uint32_t serial, std::size_t below) const;

    void addFormatting(Element &element);
    void reconstruct();
    void clearFormattingToMarker();
    std::size_t formattingIndex(std::uint32_t serial) const;
    void removeFormatting(std::size_t index);
    void insertFormatting(std::size_t index, std::uint32_t serial, std::uint16_t kind);
    void insertMarker() { insertFormatting(formattingSize_, 0, 0); }
    void closed(Element &element);
    const Element &formattingElement(const Formatting &f) const;
    bool adoptionAgency(const Token &token);
    void endTagOther(const Token &token);
    void flushTableText();

    std::vector<Element> elements_;
    std::size_t depth_ = 0;
    std::vector<Formatting> formatting_;
    Mode mode_ = Mode::Initial;
    Mode original_ = Mode::InBody;  // the mode a text element returns to
    bool tableText_ = false;        // text in a table outside its cells, not yet placed
    bool tableTextVisible_ = false; // and some of it is more than blanks
    bool fosterParenting_ = false;
    bool quirks_ = false;
    bool framesetOk_ = true; // a <frameset> may still replace the body
    bool doctypeSeen_ = false;
    std::uint32_t form_ = 0; // the form element pointer
    std::uint32_t nextSerial_ = 1;
    std::vector<Element> detached_; // taken off the stack from below elements still open
    std::size_t formattingSize_ = 0;
    Html::TextModel model_ = Html::TextModel::Markup;
    Watcher *watcher_ = nullptr;
    bool everyElement_ = false;
    // The tag names of the page that are not the program's own, for the elements to view.
    std::set<std::string, std::less<>> names_;
    std::string_view keptName(std::uint16_t kind, std::string_view tag);
};
