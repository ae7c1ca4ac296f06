#include "run/CellText.h"

#include <algorithm>

namespace CellText {

// Rounds to the nearest tenth: 154000 gives 159000 / 10000 = 15 tenths, shown as "1,5 Sekunden". A
// negative value counts as 0. The sum is taken in 64 bits, so adding 5000 cannot overflow near the
// top of the 32-bit range.
QString timedOut(std::int32_t sockTimeOut)
{
    // Tenths of a second: SockTimeOut / 100000 seconds, shown the German way.
    const std::int64_t tenths = (std::max<std::int64_t>(sockTimeOut, 0) + 5000) / 10000;
    QString seconds = QString::number(tenths / 10);
    // Whole seconds go without a decimal: 600 tenths read "60", not "60,0".
    if (tenths % 10 != 0)
        seconds += QLatin1Char(',') + QString::number(tenths % 10);
    const QString unit = tenths == 10 ? QStringLiteral("Sekunde") : QStringLiteral("Sekunden");
    return QStringLiteral("keine Antwort innerhalb von %1 %2").arg(seconds, unit);
}

// Without a default label a compiler can warn when a new JobFailure has no case here; until it
// gets one, it reads as the time limit.
QString failure(JobFailure why, std::int32_t sockTimeOut)
{
    switch (why) {
    case JobFailure::NameNotFound:
        return NameNotFound;
    case JobFailure::ConnectRefused:
        return ConnectRefused;
    case JobFailure::ConnectFailed:
        return ConnectFailed;
    case JobFailure::SendFailed:
        return SendFailed;
    case JobFailure::ClosedWithoutAnswer:
        return ClosedWithoutAnswer;
    case JobFailure::ConnectionLost:
        return ConnectionLost;
    case JobFailure::AnswerTooLarge:
        return AnswerTooLarge;
    case JobFailure::OutOfMemory:
        return OutOfMemory;
    case JobFailure::ProxyPortInvalid:
        return ProxyPortInvalid;
    case JobFailure::TlsFailed:
        return tlsFailed(QString());
    case JobFailure::TunnelRefused:
        return tunnelRefused(QString());
    case JobFailure::None:
    case JobFailure::TimedOut:
        break;
    }
    return timedOut(sockTimeOut);
}

QString httpError(int code, const QString &statusText)
{
    QString text = QStringLiteral("HTTP ") + QString::number(code);
    if (!statusText.isEmpty())
        text += QLatin1Char(' ') + statusText;
    return text;
}

QString tunnelRefused(const QString &proxyStatus)
{
    QString text = QStringLiteral("Proxy lehnt die Verbindung ab");
    if (!proxyStatus.isEmpty())
        text += QStringLiteral(": ") + proxyStatus;
    return text;
}

QString certificateWrongHost(const QString &host)
{
    return QStringLiteral("Zertifikat gilt nicht für %1").arg(host);
}

QString certificateInvalid(const QString &reason)
{
    return QStringLiteral("Zertifikat ungültig: %1").arg(reason);
}

QString tlsFailed(const QString &reason)
{
    return QStringLiteral("TLS-Verbindung fehlgeschlagen: %1").arg(reason);
}

QString tlsUnavailable(const QString &why)
{
    return QStringLiteral("HTTPS nicht verfügbar: %1").arg(why);
}

QString tls(const TlsFailure &failure)
{
    using Kind = TlsFailure::Kind;
    const QString detail = QString::fromLatin1(failure.detail);
    switch (failure.kind) {
    case Kind::SelfSigned:
        return CertificateSelfSigned;
    case Kind::UnknownAuthority:
        return CertificateUnknownAuthority;
    case Kind::WrongHost:
        return certificateWrongHost(detail);
    case Kind::Expired:
        return CertificateExpired;
    case Kind::NotYetValid:
        return CertificateNotYetValid;
    case Kind::Unverified:
        return certificateInvalid(detail);
    case Kind::ConnectionLost:
        return tlsFailed(ConnectionLost);
    case Kind::HandshakeFailed:
    case Kind::StreamBroken:
        return tlsFailed(detail);
    case Kind::Unavailable:
        return tlsUnavailable(QString::fromUtf8(failure.detail));
    case Kind::None:
        break;
    }
    return QString();
}

QString throughProxy(const QString &server, const QString &port, const QString &reason)
{
    return QStringLiteral("Proxy %1:%2: %3").arg(server, port, reason);
}

QString cell(const QString &engine, int page, const QString &what)
{
    // One arg() call with three strings fills the markers in a single pass. Chained calls would
    // search the inserted text again, and a link in it with an escape such as %20 would be taken
    // for a marker.
    return QStringLiteral("%1, Seite %2: %3").arg(engine, QString::number(page), what);
}

QString foundAt(int onPage, int overall, const QString &link)
{
    QString place = QStringLiteral("Adresse gefunden, Platz ") + QString::number(onPage);
    if (overall > 0)
        place += QStringLiteral(" (insgesamt %1)").arg(overall);
    return place + QStringLiteral(": ") + link;
}

QString placeSpoken(int place)
{
    return QStringLiteral("Platz %1").arg(place);
}

QString linksOnPage(int count)
{
    return count == 1 ? QStringLiteral("1 Ergebnis auf der Seite")
                      : QStringLiteral("%1 Ergebnisse auf der Seite").arg(count);
}

QString unsentLetters(const QStringList &letters)
{
    QStringList quoted;
    for (const QString &letter : letters)
        quoted << QStringLiteral("„%1“").arg(letter);
    return quoted.join(QStringLiteral(", ")) + QStringLiteral(" nicht im Zeichensatz Windows-1252, als „?“ gesendet");
}

QString cell(const QString &engine, int page, const QString &what, const QString &links)
{
    return cell(engine, page, what) + QLatin1Char('\n') + links;
}

} // namespace CellText
