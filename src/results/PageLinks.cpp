#include "results/PageLinks.h"

#include "results/HtmlTokenizerRead.h"

// The tokens straight into the open elements: with the sink's type known, the tokenizer calls
// it without a virtual dispatch.
struct PageLinks::Tokens {
    ElementStack &stack;

    Html::TextModel startTag(const Html::StartTag &tag) { return stack.startTag(tag); }
    void endTag(std::string_view name) { stack.endTag(name); }
    void text(std::string_view text) { stack.text(text); }
    void comment(std::string_view) { stack.comment(); }
    void doctype(const Html::Doctype &doctype) { stack.doctype(doctype); }
    bool cdataAllowed() { return stack.cdataAllowed(); }
};

PageLinks::PageLinks()
{
    stack_.setWatcher(this);
}

void PageLinks::read(std::string_view page, const Found &found)
{
    found_ = &found;
    foundLink_ = nullptr;
    readPage(page);
}

void PageLinks::read(std::string_view page, const FoundLink &found)
{
    found_ = nullptr;
    foundLink_ = &found;
    readPage(page);
}

void PageLinks::read(std::string_view page, const FoundLink &found, const FoundElement &foundElement)
{
    found_ = nullptr;
    foundLink_ = &found;
    foundElement_ = &foundElement;
    stack_.setWatcher(this, true);
    readPage(page);
    stack_.setWatcher(this);
}

void PageLinks::readPage(std::string_view page)
{
    stack_.clear();
    Tokens tokens{stack_};
    tokenizer_.readFor(page, tokens);
    stack_.finish();
    found_ = nullptr;
    foundLink_ = nullptr;
    foundElement_ = nullptr;
}

void PageLinks::elementInserted(const ElementStack &stack, std::size_t index)
{
    stack.ancestors(index, ancestors_);
    (*foundElement_)(stack[index], ancestors_);
}

// Copies of a link that the tree builder makes where a block cut it off count as links too:
// a browser's tree holds them.
void PageLinks::linkInserted(const ElementStack &stack, std::size_t index)
{
    std::string_view href;
    if (!stack[index].href(href))
        return;
    stack.ancestors(index, ancestors_);
    if (found_ != nullptr)
        (*found_)(href, ancestors_);
    else
        (*foundLink_)(stack[index], ancestors_);
}
