#pragma once

#include "results/ElementStack.h"
#include "results/HtmlTokenizer.h"

#include <functional>
#include <string_view>
#include <vector>

// Every <a href> of a page in the order it is read, each with its ancestors as the tree holds
// them (tag, id, classes), for rules that pick a page's result links. The page is UTF-8.
// One reader reads many pages; its buffers stay.
class PageLinks : private ElementStack::Watcher
{
public:
    // href is the attribute's value, character references decoded; ancestors run from the root.
    using Found =
        std::function<void(std::string_view href, const std::vector<const ElementStack::Element *> &ancestors)>;

    // The link element itself too, for rules that test its own classes and attributes.
    using FoundLink = std::function<void(const ElementStack::Element &link,
                                         const std::vector<const ElementStack::Element *> &ancestors)>;

    // Every element that is no link, with its ancestors.
    using FoundElement = FoundLink;

    PageLinks();
    void read(std::string_view page, const Found &found);
    void read(std::string_view page, const FoundLink &found);
    void read(std::string_view page, const FoundLink &found, const FoundElement &foundElement);

private:
    struct Tokens;
    void linkInserted(const ElementStack &stack, std::size_t index) override;
    void elementInserted(const ElementStack &stack, std::size_t index) override;

    Html::HtmlTokenizer tokenizer_;
    ElementStack stack_;
    void readPage(std::string_view page);

    const Found *found_ = nullptr;
    const FoundLink *foundLink_ = nullptr;
    const FoundElement *foundElement_ = nullptr;
    std::vector<const ElementStack::Element *> ancestors_;
};
