#pragma once

#include "support/Passes.h"
#include "support/SeamGuards.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

// Tells the user through a message box standing on its own, as the window does at its start.
void showInMessageBox(const QString &text);

// Answers message boxes and records every desktop call for the life of a test, and runs the
// test's passes at kTestPassMs.
class Seams
{
public:
    Seams();
    Seams(const Seams &) = delete;
    Seams &operator=(const Seams &) = delete;

    // Answers given to the next Yes/No boxes in turn; when none is queued the answer is No.
    void queueAnswer(MsgBox::Answer answer) { answers.push_back(answer); }
    // The next Yes/No box is answered as Enter answers it: with its default button.
    void queueEnter() { answers.push_back(std::nullopt); }

    std::vector<MsgBox::Request> messages;
    // Told of each message as it is shown, after it has been recorded.
    std::function<void(const MsgBox::Request &)> whenShown;
    QStringList opened;  // addresses handed to the shell
    QStringList started; // programs started
    int openResult = 42;
    bool startResult = true;

    // A fresh, empty program folder for the test.
    QString folder() const { return programDir.path(); }

private:
    PassLength passes{kTestPassMs};
    std::deque<std::optional<MsgBox::Answer>> answers;
    QTemporaryDir programDir;
    MsgBoxAnswerer answerer;
    DesktopOpener opener;
    ProgramStarter starter;
    ProgramFolderOverride folderOverride;
};
