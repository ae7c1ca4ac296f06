#include "history/CsvExport.h"

#include "history/HistoryWindowText.h"
#include "system/FileService.h"

#include <QFile>
#include <QThread>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace CsvExport {

namespace {

QString resultWord(JobOutcome outcome)
{
    switch (outcome) {
    case JobOutcome::Found:
        return HistoryWindowText::Found;
    case JobOutcome::NotFound:
        return HistoryWindowText::NotFound;
    case JobOutcome::Failed:
        return HistoryWindowText::Failed;
    case JobOutcome::Unfinished:
        break;
    }
    // Reached for Unfinished and for a value outside the enum; leaving out a default lets the
    // compiler warn when an outcome is added.
    return HistoryWindowText::Unfinished;
}

// Zero and negative numbers leave the cell empty instead of showing a place that was not found.
QString numberOrEmpty(int value)
{
    return value > 0 ? QString::number(value) : QString();
}

void addRow(QString &text, const QStringList &fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(';');
        text += field(fields[i]);
    }
    text += QStringLiteral("\r\n");
}

} // namespace

QString notAFormula(const QString &text)
{
    if (text.isEmpty())
        return text;
    switch (text.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return QLatin1Char('\'') + text;
    default:
        return text;
    }
}

QString field(const QString &content)
{
    const QString text = notAFormula(content);
    const bool quoted = text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"'))
                        || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    if (!quoted)
        return text;
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QByteArray csv(const QList<RunRecord> &runs, const QTimeZone &zone)
{
    QString text;
    // The cells of each job's row below follow this order, so a new column has to be added at the
    // same place in both lists.
    addRow(text, {QStringLiteral("Zeit"), QStringLiteral("Adresse"), QStringLiteral("Suchbegriff"),
                  QStringLiteral("Suchmaschine"), QStringLiteral("Seite"), QStringLiteral("Ergebnis"),
                  QStringLiteral("Platz"), QStringLiteral("Platz insgesamt"), QStringLiteral("Link"),
                  QStringLiteral("Grund")});
    for (const RunRecord &run : runs) {
        const QString when = run.startUtc.toTimeZone(zone).toString(HistoryWindowText::SecondsFormat);
        for (const JobRecord &job : run.jobs) {
            QString engine;
            // Jobs refer to their engine by value and the name is looked up in the same run;
            // without a match the cell stays empty, and with several the last one counts.
            for (const EngineRecord &e : run.engines) {
                if (e.engine == job.engine)
                    engine = e.name;
            }
            addRow(text, {when, run.address, run.term, engine, QString::number(job.page), resultWord(job.outcome),
                          numberOrEmpty(job.position), numberOrEmpty(job.overall), job.link, job.reason});
        }
    }
    // The three leading bytes are the UTF-8 byte order mark, by which spreadsheet programs
    // recognise the encoding.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

Written write(const QString &path, const QByteArray &bytes)
{
    struct stat info = {};
    // lstat looks at a symbolic link itself, not at its target, so a link is refused as no regular
    // file. When the call fails, as it does for a path that does not exist yet, the decision is
    // left to replaceRegular.
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0) {
        // Root writing over a user's file, or a user over a file a group may write: neither is theirs.
        if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            return Written::NotAFile;
    }
    switch (FileService::replaceRegular(path, bytes)) {
    case FileService::Replaced::Yes:
        return Written::Yes;
    case FileService::Replaced::NotAFile:
        return Written::NotAFile;
    case FileService::Replaced::Failed:
        break;
    }
    return Written::Failed;
}

void writeInBackground(QObject *context, const QString &path, const QByteArray &bytes,
                       std::function<void(Written)> done)
{
    // Shared by the thread and the finished handler, so it outlives whichever ends first. The
    // thread writes it before finished is emitted and done reads it afterwards, so no lock is
    // needed.
    auto outcome = std::make_shared<Written>(Written::Failed);
    QThread *writer = QThread::create([path, bytes, outcome] { *outcome = write(path, bytes); });
    writer->setObjectName(QStringLiteral("CsvWriter"));
    // Through context: a window that has closed meanwhile is told nothing.
    QObject::connect(writer, &QThread::finished, context, [outcome, done = std::move(done)] { done(*outcome); });
    QObject::connect(writer, &QThread::finished, writer, &QObject::deleteLater);
    // Started after both connections are made, so even a very short write cannot finish unheard;
    // done then runs in the thread context lives in.
    writer->start();
}

} // namespace CsvExport
