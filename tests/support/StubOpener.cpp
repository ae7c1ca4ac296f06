/*
 * Puts a shell script named xdg-open in a temporary folder at the front of PATH and reads back the
 * files it leaves in a second folder. The environment is changed on construction and put back on
 * destruction.
 */
#include "support/StubOpener.h"

#include "support/TestFiles.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>

namespace {

void restore(const char *name, const QByteArray &value)
{
    // Null stands for a variable that was unset when it was saved, so it is removed again and not
    // set to an empty string.
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

QByteArray saved(const char *name)
{
    return qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray();
}

} // namespace

StubOpener::StubOpener()
    : savedPath(saved("PATH"))
    , savedBrowser(saved("BROWSER"))
    , savedDefaultBrowser(saved("DEFAULT_BROWSER"))
{
    // Each call leaves one file, its arguments each followed by a zero byte; written
    // beside and renamed, so a reader never sees half of it.
    QFile script(bin.filePath(QStringLiteral("xdg-open")));
    if (script.open(QIODevice::WriteOnly)) {
        const QByteArray dir = QFile::encodeName(records.path());
        // The shell's process id in $$ gives calls running side by side different files, and the
        // leading dot keeps an unfinished one out of the call.* pattern that calls looks for.
        script.write("#!/bin/sh\nprintf '%s\\000' \"$@\" > '" + dir + "/.call.$$' && mv '" + dir + "/.call.$$' '" + dir
                     + "/call.$$'\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + savedPath);
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
}

StubOpener::~StubOpener()
{
    restore("PATH", savedPath);
    restore("BROWSER", savedBrowser);
    restore("DEFAULT_BROWSER", savedDefaultBrowser);
}

void StubOpener::hideOpener()
{
    // The records folder holds no programs, only the files of earlier calls.
    qputenv("PATH", QFile::encodeName(records.path()));
}

QList<QList<QByteArray>> StubOpener::calls(bool waitForOne) const
{
    const QDir dir(records.path());
    QStringList names;
    const auto called = [&] {
        names = dir.entryList({QStringLiteral("call.*")}, QDir::Files, QDir::Name);
        return !names.isEmpty();
    };
    if (!called() && waitForOne)
        pumpUntil(called, 10000);
    QList<QList<QByteArray>> result;
    for (const QString &name : names) {
        // A call with the arguments a and b leaves a, zero, b, zero, which splits into a, b and an
        // empty third part.
        QList<QByteArray> arguments = readFile(dir.filePath(name)).split('\0');
        arguments.removeLast(); // after the last zero byte
        result << arguments;
    }
    return result;
}
