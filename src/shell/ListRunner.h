#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

// Runs a list of terms one after another, each as one whole run, with a pause between two
// terms so that the engines see a person's pace. Nothing shortens the pause: Stop during it
// ends the list, it does not start the next term sooner.
class ListRunner : public QObject
{
public:
    struct Steps {
        // Runs term (index from 1 of count) whole and returns when it has ended; false when the
        // list cannot go on (the window has closed, the run could not be kept).
        std::function<bool(int index, int count, const QString &term)> runTerm;
        // The pause after term index has begun.
        std::function<void(int index, int count)> pausing;
        // The list has ended: done terms were run, of count.
        std::function<void(int done, int count)> ended;
    };

    explicit ListRunner(Steps steps, QObject *parent = nullptr);

    // Starts the list from the event loop; nothing while one is under way.
    void start(const QStringList &terms, int pauseSeconds);
    // Ends the list after the run under way, or at once during a pause.
    void stop();
    bool running() const { return active; }

private:
    void next();
    void finish();

    Steps steps;
    QStringList terms;
    int pauseMs = 0;
    int done = 0;
    bool active = false;
    bool stopped = false;
    bool inRun = false;
    // Counts the lists, so that the end of a pause held for an earlier one is dropped.
    quint64 generation = 0;
    QTimer pause;
};
