#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// A list of terms and addresses, run term by term: every term for the own address (the first)
// and the competitors' (the others), with a pause between two terms.
struct TermList {
    QStringList terms;
    QStringList addresses;
    int pauseSeconds = 10;
};

// The form of begriffsliste.txt: UTF-8, one entry a line, LF or CR LF. Empty lines and lines
// beginning with "#" are passed over. Before the sections only "Pause=SEKUNDEN" may stand; then
// "[Begriffe]" with one term a line and "[Adressen]" with one address a line, the own first.
namespace TermListFormat {

// Limits a list must keep; a term, an address and a pause are checked the same way in the
// dialog and in the file.
constexpr int kMaxTerms = 200;
constexpr int kMaxAddresses = 6;
constexpr int kMinPause = 10;
constexpr int kMaxPause = 3600;
constexpr qsizetype kMaxFileBytes = 64 * 1024;

// What is wrong with a term or an address; empty when it may stand in a list. Both come trimmed.
QString termProblem(const QString &term);
QString addressProblem(const QString &address);

struct Damage {
    int line = 0;
    QString what;
};
struct Parsed {
    TermList list; // what was read before the first fault
    std::optional<Damage> damage;
};
Parsed parse(const QByteArray &bytes);

// The file's bytes for a list whose terms and addresses passed the checks above.
QByteArray serialize(const TermList &list);

} // namespace TermListFormat
