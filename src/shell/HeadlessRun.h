#pragma once

#include <QString>
#include <QStringList>

// A ranking run without the window, for checks that run by themselves: "zelvano-tavolin --lauf
// --adresse A --begriff T". It reads the same options, engines and history as the window, runs
// the same three slots in the same passes, keeps the run in the history as the window keeps
// it, and prints one line per engine (or the export's CSV) on standard output.
namespace HeadlessRun {

// True when the program is started for a run without the window (or for its help): then no
// GUI application may be made, so that it works without a display.
bool wanted(int argc, char *argv[]);

// What the command line asks for.
struct Arguments {
    bool help = false;
    QString address;
    QString term;
    int pages = 3; // the window's page list starts at three pages
    bool csv = false;
    int waitSeconds = 300; // for another run holding the history's lock
    QString error;         // why the command line cannot be run; empty when it can

    QStringList rivals; // the competitors' addresses
    // --liste: a list of terms in place of --adresse and --begriff; storedList: neither of them,
    // the list beside the options file.
    QString listFile;
    bool storedList = false;
};
// arguments as QCoreApplication::arguments() gives them, the program's name first.
Arguments parse(const QStringList &arguments);

// Runs what arguments ask for inside a QCoreApplication, writing to standard output and standard
// error. 0: every ticked engine answered on every page; 1: some did not; 2: the run could not begin
// or could not be kept.
int run(const QStringList &arguments);

// One run of arguments' address and term (parse has passed them), with the same results.
int runTerm(const Arguments &arguments);

} // namespace HeadlessRun
