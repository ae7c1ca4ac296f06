/*
 * Reads and writes whole files and turns what stands under a path into text, so that tests can
 * compare folders as plain strings. snapshot describes each entry of one folder; subfolders show
 * only the names they hold.
 */
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed assertion returns from this function alone, so the caller runs on with the test
    // already marked as failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

std::string describe(const QString &path)
{
    struct stat info = {};
    const QByteArray name = QFile::encodeName(path);
    // lstat looks at the link itself, so a link whose target is gone still counts as a link.
    if (::lstat(name.constData(), &info) != 0)
        return "nothing";
    if (S_ISLNK(info.st_mode))
        return "link to " + QFile::symLinkTarget(path).toStdString();
    // Told apart before anything is opened, since opening a fifo for reading would block until a
    // writer came.
    if (S_ISFIFO(info.st_mode))
        return "fifo";
    if (S_ISDIR(info.st_mode))
        return "directory of " + QDir(path).entryList(kEveryEntry).join(QLatin1Char(',')).toStdString();
    if (S_ISREG(info.st_mode)) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? "file holding " + file.readAll().toStdString() : "unreadable file";
    }
    return "other";
}

std::map<std::string, std::string> snapshot(const QString &folder)
{
    std::map<std::string, std::string> entries;
    for (const QString &name : QDir(folder).entryList(kEveryEntry))
        entries[name.toStdString()] = describe(folder + QLatin1Char('/') + name);
    return entries;
}
