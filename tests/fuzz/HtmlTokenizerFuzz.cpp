#include "results/ElementStack.h"
#include "results/HtmlTokenizer.h"
#include "results/PageLinks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool validUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        for (std::size_t k = 1; k <= n; ++k) {
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        const char32_t least = n == 1 ? 0x80 : n == 2 ? 0x800 : 0x10000;
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

void check(bool holds)
{
    if (!holds)
        std::abort();
}

bool lowerCase(std::string_view s)
{
    for (const char c : s) {
        if (c >= 'A' && c <= 'Z')
            return false;
    }
    return true;
}

// Every token of a valid UTF-8 page is valid UTF-8, names in lower case, no attribute twice; the
// open elements never outgrow what the page could open; the tokens hash the same on a second read.
class Checker : public Html::TokenSink
{
public:
    Checker(bool utf8, std::size_t size)
        : utf8_(utf8)
        , bound_(2 * size + 8)
    {
    }
    std::uint64_t hash = 1469598103934665603ULL;
    ElementStack stack;

    Html::TextModel startTag(const Html::StartTag &tag) override
    {
        mix('S', tag.name);
        check(!tag.name.empty() && lowerCase(tag.name));
        for (std::size_t i = 0; i < tag.attributeCount; ++i) {
            const Html::Attribute &a = tag.attributes[i];
            mix('a', a.name);
            mix('v', a.value);
            check(!a.name.empty() && lowerCase(a.name));
            for (std::size_t j = 0; j < i; ++j)
                check(tag.attributes[j].name != a.name);
        }
        const Html::TextModel model = stack.startTag(tag);
        check(stack.size() <= bound_);
        return model;
    }
    void endTag(std::string_view name) override
    {
        mix('E', name);
        check(!name.empty() && lowerCase(name));
        stack.endTag(name);
    }
    void text(std::string_view text) override
    {
        mix('T', text);
        check(!text.empty());
        stack.text(text);
        check(stack.size() <= bound_);
    }
    void comment(std::string_view text) override
    {
        mix('C', text);
        stack.comment();
    }
    void doctype(const Html::Doctype &d) override
    {
        mix('D', d.name);
        mix('P', d.publicId);
        mix('Y', d.systemId);
        stack.doctype(d);
    }
    bool cdataAllowed() override { return stack.cdataAllowed(); }

private:
    void mix(char kind, std::string_view bytes)
    {
        check(!utf8_ || validUtf8(bytes));
        hash = (hash ^ std::uint64_t(kind)) * 1099511628211ULL;
        for (const char c : bytes)
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }

    bool utf8_;
    std::size_t bound_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view page(reinterpret_cast<const char *>(data), size);
    const bool utf8 = validUtf8(page);
    static Html::HtmlTokenizer tokenizer;
    Checker first(utf8, size);
    tokenizer.read(page, first);
    first.stack.finish();
    Checker second(utf8, size);
    tokenizer.read(page, second);
    check(first.hash == second.hash);

    static PageLinks reader;
    reader.read(page, [&](std::string_view href, const std::vector<const ElementStack::Element *> &ancestors) {
        check(!utf8 || validUtf8(href));
        check(ancestors.size() <= 2 * size + 8);
    });
    return 0;
}
