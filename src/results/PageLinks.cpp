#include "results/PageLinks.h"

PageLinks::PageLinks()
{
    stack_.setWatcher(this);
}

void PageLinks::read(std::string_view page, const Found &found)
{
    found_ = &found;
    stack_.clear();
    tokenizer_.read(page, *this);
    stack_.finish();
    found_ = nullptr;
}

Html::TextModel PageLinks::startTag(const Html::StartTag &tag)
{
    return stack_.startTag(tag);
}

void PageLinks::endTag(std::string_view name)
{
    stack_.endTag(name);
}

void PageLinks::text(std::string_view text)
{
    stack_.text(text);
}

void PageLinks::comment(std::string_view)
{
    stack_.comment();
}

void PageLinks::doctype(const Html::Doctype &doctype)
{
    stack_.doctype(doctype);
}

bool PageLinks::cdataAllowed()
{
    return stack_.cdataAllowed();
}

// Copies of a link that the tree builder makes where a block cut it off count as links too:
// a browser's tree holds them.
void PageLinks::inserted(const ElementStack &stack, std::size_t index)
{
    const ElementStack::Element &e = stack[index];
    if (e.tag.size() != 1 || e.tag[0] != 'a' || e.space != ElementStack::Space::Html)
        return;
    std::string_view href;
    if (!e.attribute("href", href))
        return;
    stack.ancestors(index, ancestors_);
    (*found_)(href, ancestors_);
}
