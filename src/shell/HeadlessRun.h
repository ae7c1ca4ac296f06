#pragma once

#include <QString>
#include <QStringList>

// A ranking run without the window, for checks that run by themselves: "zelvano-tavolin --lauf
// --adresse A --begriff T". It reads the same options, engines and history as the window, runs
// the same three slots in the same passes, keeps the run in the history as the window keeps
// it, and prints one line per engine (or the export's CSV) on standard output.
class StopSignal;

namespace HeadlessRun {

// True when the program is started for a run without the window (or for its help): then no
// GUI application may be made, so that it works without a display.
bool wanted(int argc, char *argv[]);

// What the command line asks for.
struct Arguments {
    bool help = false;
    QString address;
    QString term;
    // Competitors' addresses read from the same pages, each kept as a run of its own and told
    // in lines of its own after the own address's; at most five count.
    QStringList rivals;
    int pages = 3; // the window's page list starts at three pages
    bool csv = false;
    int waitSeconds = 300; // for another run holding the history's lock
    bool notify = false;   // tell the desktop of places that moved or were lost
    int threshold = 3;     // places an engine's best must move by for a notice
    QString error;         // why the command line cannot be run; empty when it can

    // --liste: a list of terms in place of --adresse and --begriff; storedList: neither of them,
    // the list beside the options file.
    QString listFile;
    bool storedList = false;
};
// arguments as QCoreApplication::arguments() gives them, the program's name first.
Arguments parse(const QStringList &arguments);

// Runs what arguments ask for inside a QCoreApplication, writing to standard output and standard
// error. 0: every ticked engine answered on every page; 1: some did not; 2: the run could not begin
// or could not be kept; 128 + the signal's number when SIGTERM, SIGINT or SIGHUP ended it.
int run(const QStringList &arguments);
// The run of arguments that were parsed without an error and ask for no help.
int run(const Arguments &arguments);

// One run of arguments' address and term (parse has passed them), with the same results. stop:
// the signals' owner of a list that runs several terms, so that a signal between two terms ends
// the list too; without one the run owns the signals itself.
int runTerm(const Arguments &arguments, StopSignal *stop = nullptr);

} // namespace HeadlessRun
