#include "settings/EnginesFormat.h"

#include "fetch/RequestText.h"
#include "results/Selector.h"
#include "settings/SettingsText.h"
#include "settings/TextLines.h"

#include <QStringDecoder>

#include <array>

namespace {

// Each line must begin with "#", or parseEngines would report the program's own header as damage.
const QByteArray kHeader = QByteArrayLiteral(
    "# Zelvano Tavolin - Suchmaschinen\n"
    "# UTF-8. Zeilen mit # oder ; am Anfang sind Kommentare. Je Suchmaschine ein Abschnitt\n"
    "# [Suchmaschine 1] bis [Suchmaschine 8] mit Name=, Zeichensatz= (Windows-1252 oder UTF-8)\n"
    "# und Seite1= bis Seite5=; ##query## steht, wo der Suchbegriff hingehört.\n");

enum class Key { Name, Charset, Page1, Page2, Page3, Page4, Page5, Result, Skip, NoResults };
constexpr int kKeyCount = 10;

std::optional<Key> keyNamed(const QByteArray &text)
{
    if (text == "Name")
        return Key::Name;
    if (text == "Zeichensatz")
        return Key::Charset;
    if (text.size() == 6 && text.startsWith("Seite") && text[5] >= '1' && text[5] <= '5')
        return static_cast<Key>(static_cast<int>(Key::Page1) + (text[5] - '1'));
    if (text == "Ergebnis")
        return Key::Result;
    if (text == "Auslassen")
        return Key::Skip;
    if (text == "KeineErgebnisse")
        return Key::NoResults;
    return std::nullopt;
}

std::optional<TermCharset> charsetNamed(const QString &text)
{
    if (text == QLatin1String("Windows-1252"))
        return TermCharset::Windows1252;
    if (text == QLatin1String("UTF-8"))
        return TermCharset::Utf8;
    return std::nullopt;
}

// "[Suchmaschine N]" with N from 1 to 8, else 0.
int sectionNumber(const QByteArray &line)
{
    // The text up to the blank is 14 bytes, so the digit is at index 14 and "]" at 15. The match
    // is exact: a blank after the bracket makes the section unknown.
    if (line.size() == 16 && line.startsWith("[Suchmaschine ") && line.endsWith(']') && line[14] >= '1'
        && line[14] <= '8')
        return line[14] - '0';
    return 0;
}

bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}

} // namespace

namespace EnginesFormat {

std::optional<QString> nameProblem(const QString &name)
{
    if (name.trimmed().isEmpty())
        return SettingsText::NameEmpty;
    for (const QChar c : name) {
        if (isControl(c))
            return SettingsText::NameControl;
    }
    // Counts UTF-16 units, so a character outside the basic plane counts as two.
    if (name.size() > kMaxNameLength)
        return SettingsText::NameTooLong;
    return std::nullopt;
}

std::optional<QString> addressProblem(const QString &address)
{
    const QString http = QStringLiteral("http://");
    const QString https = QStringLiteral("https://");
    const QString query = QStringLiteral("##query##");
    const qsizetype scheme = address.startsWith(http) ? http.size() : address.startsWith(https) ? https.size() : 0;
    // The placeholder as one character that ends no part, so that the parts are those of every
    // job the address makes, and a "#" left over is one of the address itself.
    const QString parts = QString(address).replace(query, QString(QChar(1))).mid(scheme);
    const QString hostPart = UrlHost(parts);
    if (scheme == 0 || hostPart.isEmpty() || !address.contains(query))
        return SettingsText::AddressShape;
    // The address goes into the request line as it stands: a blank or a line break would end it.
    for (const QChar c : address) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
            return SettingsText::AddressCharacters;
    }
    // The request takes every "http://" out of the address, so one further on would be lost.
    if (address.indexOf(http, 1) >= 0)
        return SettingsText::AddressInnerHttp;
    if (address.size() > kMaxAddressLength)
        return SettingsText::AddressTooLong;
    // A term in the host part would move the host's end with its "/", ":" or "#".
    if (hostPart.contains(QChar(1)))
        return SettingsText::AddressQueryInHost;
    switch (splitHostPart(hostPart).fault) {
    case HostFault::None:
        break;
    case HostFault::Empty:
        return SettingsText::AddressShape;
    case HostFault::UserInfo:
        return SettingsText::AddressUserInfo;
    case HostFault::Bracket:
        return SettingsText::AddressBracket;
    case HostFault::BadPort:
        return SettingsText::AddressPort;
    }
    if (parts.contains(QLatin1Char('#')))
        return SettingsText::AddressFragment;
    return std::nullopt;
}

std::optional<QString> selectorProblem(const QString &selector)
{
    if (selector.isEmpty())
        return std::nullopt;
    // A line break would end the value in the file, and the parser would take it for a blank.
    for (const QChar c : selector) {
        if (isControl(c))
            return SettingsText::SelectorControl;
    }
    if (selector.size() > kMaxSelectorLength)
        return SettingsText::SelectorTooLong;
    std::string error;
    Selector::parse(selector.toStdString(), error);
    if (!error.empty())
        return QString::fromStdString(error);
    return std::nullopt;
}

QString charsetName(TermCharset charset)
{
    return charset == TermCharset::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1252");
}

ParsedEngines parseEngines(const QByteArray &bytes, const EngineDefinitions &defaults)
{
    ParsedEngines parsed;
    parsed.engines = defaults;
    const auto damaged = [&parsed](int line, const QString &what) {
        if (!parsed.damage)
            parsed.damage = Damage{line, what};
    };

    // Where each section and each of its keys stood, to tell a repeated one.
    std::array<int, kEngineCount + 1> sectionLine{};
    std::array<std::array<int, kKeyCount>, kEngineCount + 1> keyLine{};
    int section = 0;        // the section the lines belong to; 0 before the first
    bool inSection = false; // false also after a section that could not be read

    const QByteArray bom = QByteArrayLiteral("\xEF\xBB\xBF");
    forEachLine(bytes, bytes.startsWith(bom) ? bom.size() : 0, [&](const QByteArray &line, int number) {
        if (line.size() > kMaxLineBytes) {
            damaged(number, SettingsText::LineTooLong);
            return true;
        }
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        const QString text = decoder(line);
        if (decoder.hasError()) {
            damaged(number, SettingsText::LineNotUtf8);
            return true;
        }
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';'))
            return true;

        if (line.startsWith('[')) {
            const int n = sectionNumber(line);
            inSection = false;
            if (n == 0) {
                damaged(number, SettingsText::SectionUnknown);
            } else if (sectionLine[n] != 0) {
                damaged(number, SettingsText::SectionTwice.arg(sectionLine[n]));
            } else {
                sectionLine[n] = number;
                section = n;
                inSection = true;
            }
            return true;
        }

        const qsizetype equals = line.indexOf('=');
        if (equals < 0) {
            damaged(number, SettingsText::LineUnknown);
            return true;
        }
        const QByteArray keyText = line.left(equals);
        const std::optional<Key> key = keyNamed(keyText);
        if (!key) {
            damaged(number, SettingsText::KeyUnknown.arg(QString::fromUtf8(keyText)));
            return true;
        }
        if (section == 0) {
            damaged(number, SettingsText::KeyOutsideSection);
            return true;
        }
        if (!inSection)
            return true; // the section's own line is the damage
        int &seen = keyLine[size_t(section)][size_t(*key)];
        if (seen != 0) {
            damaged(number, SettingsText::KeyTwice.arg(seen));
            return true;
        }
        seen = number;

        const QString value = text.mid(QString::fromUtf8(keyText).size() + 1);
        EngineDefinition &engine = parsed.engines[size_t(section - 1)];
        if (*key == Key::Name) {
            if (const auto problem = nameProblem(value))
                damaged(number, *problem);
            else
                engine.name = value;
        } else if (*key == Key::Charset) {
            if (const auto charset = charsetNamed(value))
                engine.charset = *charset;
            else
                damaged(number, SettingsText::UnknownCharset.arg(value));
        } else if (*key == Key::Result || *key == Key::Skip || *key == Key::NoResults) {
            QString &part = *key == Key::Result ? engine.rule.result
                            : *key == Key::Skip ? engine.rule.skip
                                                : engine.rule.noResults;
            if (const auto problem = selectorProblem(value))
                damaged(number, *problem);
            else if (!value.isEmpty())
                part = value;
        } else {
            if (const auto problem = addressProblem(value))
                damaged(number, *problem);
            else
                engine.pages[size_t(static_cast<int>(*key) - static_cast<int>(Key::Page1))] = value;
        }
        return true;
    });
    return parsed;
}

QByteArray serializeEngines(const EngineDefinitions &engines)
{
    QByteArray out = kHeader;
    for (int e = 1; e <= kEngineCount; ++e) {
        const EngineDefinition &engine = engines[size_t(e - 1)];
        out += "\n[Suchmaschine " + QByteArray::number(e) + "]\n";
        out += "Name=" + engine.name.toUtf8() + '\n';
        out += "Zeichensatz=" + charsetName(engine.charset).toUtf8() + '\n';
        for (int p = 1; p <= kMaxPages; ++p)
            out += "Seite" + QByteArray::number(p) + '=' + engine.pages[size_t(p - 1)].toUtf8() + '\n';
        // Only what the row sets: a file without a rule of its own stays as it always was.
        const auto part = [&out](const char *key, const QString &selector) {
            if (!selector.isEmpty())
                out += key + selector.toUtf8() + '\n';
        };
        part("Ergebnis=", engine.rule.result);
        part("Auslassen=", engine.rule.skip);
        part("KeineErgebnisse=", engine.rule.noResults);
    }
    return out;
}

} // namespace EnginesFormat
