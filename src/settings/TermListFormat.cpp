#include "settings/TermListFormat.h"

#include "settings/SettingsText.h"
#include "settings/TextLines.h"

#include <QStringDecoder>

namespace TermListFormat {

namespace {

bool hasControl(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return true;
    }
    return false;
}

} // namespace

QString termProblem(const QString &term)
{
    if (hasControl(term))
        return SettingsText::TermControl;
    if (term.startsWith(QLatin1Char('#')) || term.startsWith(QLatin1Char('[')))
        return SettingsText::TermMarked;
    // The run itself refuses a shorter term with a message box, which would hold the list.
    if (term.size() < 2)
        return SettingsText::TermTooShort;
    return {};
}

QString addressProblem(const QString &address)
{
    for (const QChar c : address) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return SettingsText::ListAddressCharacters;
    }
    if (address.startsWith(QLatin1Char('#')) || address.startsWith(QLatin1Char('[')))
        return SettingsText::ListAddressCharacters;
    if (address.size() > 2000)
        return SettingsText::ListAddressTooLong;
    return {};
}

Parsed parse(const QByteArray &bytes)
{
    Parsed parsed;
    enum class Section { None, Terms, Addresses };
    Section section = Section::None;
    int termsLine = 0;
    int addressesLine = 0;
    int lastLine = 0;
    const auto damaged = [&parsed](int line, const QString &what) {
        parsed.damage = Damage{line, what};
        return false;
    };

    const QByteArray bom = QByteArrayLiteral("\xEF\xBB\xBF");
    forEachLine(bytes, bytes.startsWith(bom) ? bom.size() : 0, [&](const QByteArray &line, int number) {
        lastLine = number;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString raw = decoder(line);
        if (decoder.hasError())
            return damaged(number, SettingsText::LineNotUtf8);
        const QString text = raw.trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            return true;
        if (text.startsWith(QLatin1Char('['))) {
            const bool terms = text == QLatin1String("[Begriffe]");
            if (!terms && text != QLatin1String("[Adressen]"))
                return damaged(number, SettingsText::ListSectionUnknown);
            int &seen = terms ? termsLine : addressesLine;
            if (seen != 0)
                return damaged(number, SettingsText::SectionTwice.arg(seen));
            seen = number;
            section = terms ? Section::Terms : Section::Addresses;
            return true;
        }
        switch (section) {
        case Section::None: {
            if (!text.startsWith(QLatin1String("Pause=")))
                return damaged(number, SettingsText::ListLineOutside);
            const QString value = text.mid(6).trimmed();
            bool digits = !value.isEmpty() && value.size() <= 4;
            for (const QChar c : value)
                digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
            const int seconds = digits ? value.toInt() : 0;
            if (seconds < kMinPause || seconds > kMaxPause)
                return damaged(number, SettingsText::PauseInvalid);
            parsed.list.pauseSeconds = seconds;
            return true;
        }
        case Section::Terms: {
            if (parsed.list.terms.size() == kMaxTerms)
                return damaged(number, SettingsText::TooManyTerms);
            const QString why = termProblem(text);
            if (!why.isEmpty())
                return damaged(number, why);
            parsed.list.terms << text;
            return true;
        }
        case Section::Addresses: {
            if (parsed.list.addresses.size() == kMaxAddresses)
                return damaged(number, SettingsText::TooManyAddresses);
            const QString why = addressProblem(text);
            if (!why.isEmpty())
                return damaged(number, why);
            parsed.list.addresses << text;
            return true;
        }
        }
        return true;
    });
    // Terms want an address to look for; the fault stands where the addresses should have.
    if (!parsed.damage && !parsed.list.terms.isEmpty() && parsed.list.addresses.isEmpty())
        parsed.damage = Damage{addressesLine != 0 ? addressesLine : lastLine, SettingsText::OwnAddressMissing};
    return parsed;
}

QByteArray serialize(const TermList &list)
{
    QByteArray out = "# Zelvano Tavolin - Begriffsliste (UTF-8, ein Eintrag je Zeile)\n";
    out += "Pause=" + QByteArray::number(list.pauseSeconds) + "\n\n[Begriffe]\n";
    for (const QString &term : list.terms)
        out += term.toUtf8() + '\n';
    out += "\n[Adressen]\n";
    for (const QString &address : list.addresses)
        out += address.toUtf8() + '\n';
    return out;
}

} // namespace TermListFormat
