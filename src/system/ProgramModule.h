#pragma once

#include <QString>
#include <QStringList>

class QObject;

// The parts of the program that are loaded when first needed (the history window's chart, the
// TLS sessions): where their files are looked for and how one is loaded, so that no module is
// taken from the current folder, Qt's plugin folders or a module of another build.
namespace ProgramModule {

// The places to look for file, in order: beside the program, then in folder (relative to the
// program's, as the package installs it); only override, made absolute, where it is set.
QStringList candidates(const QString &file, const QString &folder, const QString &override);

struct Found {
    enum class Problem { None, Missing, OtherVersion, Broken };
    Problem problem = Problem::None;
    QObject *root = nullptr; // the module's object, for Problem::None
    QString shown;           // the file taken, as the user reads paths
    QString fileName;        // Missing: the file looked for
    QStringList folders;     // Missing: where it was looked for
    QString error;           // Broken: why it did not load
};

// The first of files that exists, loaded when its interface is iid.
Found load(const QStringList &files, const QString &iid);

// Why found gives no module of the interface asked for, in the user's words without a closing
// period: its problem, or for a root of another kind the module of another version.
QString whyNotLoaded(const Found &found);

} // namespace ProgramModule
