#include "support/Seams.h"

#include "platform/ProgramFolderTesting.h"

Seams::Seams()
{
    MsgBox::setHandler([this](const MsgBox::Request &request) {
        messages.push_back(request);
        if (request.buttons == MsgBox::Buttons::Ok)
            return MsgBox::Answer::Ok;
        if (answers.empty())
            return MsgBox::Answer::No;
        const MsgBox::Answer answer = answers.front();
        answers.pop_front();
        return answer;
    });
    Desktop::setOpenHandler([this](const QString &url) {
        opened << url;
        return openResult;
    });
    Desktop::setStartHandler([this](const QString &program) {
        started << program;
        return startResult;
    });
    ProgramFolder::setOverride(programDir.path());
}

Seams::~Seams()
{
    MsgBox::setHandler({});
    Desktop::setOpenHandler({});
    Desktop::setStartHandler({});
    ProgramFolder::setOverride(QString());
}
