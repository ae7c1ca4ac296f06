#pragma once

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>

// A stand-in for the desktop's opener: an "xdg-open" first on PATH that records the
// arguments of every call instead of opening anything. PATH and the browser variables
// are restored when it goes.
class StubOpener
{
public:
    StubOpener();
    ~StubOpener();
    StubOpener(const StubOpener &) = delete;
    StubOpener &operator=(const StubOpener &) = delete;

    // The arguments of each call so far, as bytes; waits up to ten seconds for the
    // first one when wanted (the opener runs detached).
    QList<QList<QByteArray>> calls(bool waitForOne = true) const;

    // A PATH that holds no opener at all, for as long as this stub lives.
    void hideOpener();

private:
    QTemporaryDir bin;
    QTemporaryDir records;
    QByteArray savedPath;
    QByteArray savedBrowser;
    QByteArray savedDefaultBrowser;
};
