#include "ReaderText.h"

#include "results/HtmlTokenizer.h"
#include "results/PageLinks.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace ReaderText {

namespace {

void escape(std::string &out, std::string_view text, bool inChain = false)
{
    static const char hex[] = "0123456789abcdef";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7F || (inChain && c == ' ')) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else if (inChain && (c == '#' || c == '.')) {
            out += '\\';
            out += char(c);
        } else {
            out += char(c);
        }
    }
}

class Printer : public Html::TokenSink
{
public:
    std::string out;
    std::string pending;
    bool hasText = false;

    void flush()
    {
        if (hasText) {
            out += "T\t";
            escape(out, pending);
            out += '\n';
        }
        pending.clear();
        hasText = false;
    }
    Html::TextModel startTag(const Html::StartTag &tag) override
    {
        flush();
        out += "S\t";
        escape(out, tag.name);
        out += tag.selfClosing ? "\t/" : "\t";
        for (std::size_t i = 0; i < tag.attributeCount; ++i) {
            out += '\t';
            escape(out, tag.attributes[i].name);
            out += '\t';
            escape(out, tag.attributes[i].value);
        }
        out += '\n';
        return Html::textModelOf(tag.name);
    }
    void endTag(std::string_view name) override
    {
        flush();
        out += "E\t";
        escape(out, name);
        out += '\n';
    }
    void text(std::string_view text) override
    {
        pending.append(text.data(), text.size());
        hasText = hasText || !text.empty();
    }
    void comment(std::string_view text) override
    {
        flush();
        out += "C\t";
        escape(out, text);
        out += '\n';
    }
    void doctype(const Html::Doctype &d) override
    {
        flush();
        out += "D\t";
        escape(out, d.name);
        out += d.hasPublicId ? "\t=" : "\t~";
        escape(out, d.publicId);
        out += d.hasSystemId ? "\t=" : "\t~";
        escape(out, d.systemId);
        out += d.forceQuirks ? "\tquirks\n" : "\t\n";
    }
};

} // namespace

std::string tokens(std::string_view page)
{
    Printer printer;
    Html::HtmlTokenizer tokenizer;
    tokenizer.read(page, printer);
    printer.flush();
    return printer.out;
}

std::string links(std::string_view page)
{
    std::string out;
    PageLinks reader;
    reader.read(page, [&out](std::string_view href, const std::vector<const ElementStack::Element *> &ancestors) {
        out += "A\t";
        escape(out, href);
        for (const ElementStack::Element *e : ancestors) {
            out += '\t';
            if (e->space == ElementStack::Space::Svg)
                out += "svg:";
            else if (e->space == ElementStack::Space::MathMl)
                out += "math:";
            escape(out, e->tag, true);
            if (e->hasId) {
                out += '#';
                escape(out, e->id, true);
            }
            std::size_t at = 0;
            const std::string &c = e->classes;
            const auto blank = [](char ch) {
                return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\f' || ch == '\r';
            };
            while (at < c.size()) {
                while (at < c.size() && blank(c[at]))
                    ++at;
                std::size_t stop = at;
                while (stop < c.size() && !blank(c[stop]))
                    ++stop;
                if (stop > at) {
                    out += '.';
                    escape(out, std::string_view(c).substr(at, stop - at), true);
                }
                at = stop;
            }
        }
        out += '\n';
    });
    return out;
}

std::vector<std::string> html5lib(const char *mode, const std::vector<std::string> &pages, QString &failure)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("pages"));
    const QString out = dir.filePath(QStringLiteral("answers"));
    QFile file(in);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly)) {
        failure = QStringLiteral("no folder for the pages");
        return {};
    }
    for (const std::string &page : pages) {
        file.write(QByteArray::number(qsizetype(page.size())) + '\n');
        file.write(page.data(), qint64(page.size()));
    }
    file.close();
    QProcess python;
    python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    python.start(QStringLiteral(ZLV_HTML5LIB_PYTHON),
                 {QStringLiteral(ZLV_HTML5LIB_SCRIPT), QString::fromLatin1(mode), in, out});
    if (!python.waitForFinished(280000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        failure = QStringLiteral("%1 %2 did not run through (%3); is python3-html5lib installed?")
                      .arg(QStringLiteral(ZLV_HTML5LIB_PYTHON), QStringLiteral(ZLV_HTML5LIB_SCRIPT),
                           python.errorString());
        return {};
    }
    QFile answers(out);
    if (!answers.open(QIODevice::ReadOnly)) {
        failure = QStringLiteral("no answers from html5lib");
        return {};
    }
    const QByteArray all = answers.readAll();
    std::vector<std::string> result;
    qsizetype at = 0;
    while (at < all.size()) {
        const qsizetype newline = all.indexOf('\n', at);
        const qsizetype size = all.mid(at, newline - at).toLongLong();
        result.emplace_back(all.constData() + newline + 1, std::size_t(size));
        at = newline + 1 + size;
    }
    if (result.size() != pages.size())
        failure = QStringLiteral("html5lib answered %1 of %2 pages").arg(result.size()).arg(pages.size());
    return result;
}

} // namespace ReaderText
