#include "support/Seams.h"

void showInMessageBox(const QString &text)
{
    MsgBox::show(nullptr, text);
}

Seams::Seams()
    : answerer([this](const MsgBox::Request &request) {
        messages.push_back(request);
        if (whenShown)
            whenShown(request);
        if (request.buttons == MsgBox::Buttons::Ok)
            return MsgBox::Answer::Ok;
        if (answers.empty())
            return MsgBox::Answer::No;
        const std::optional<MsgBox::Answer> answer = answers.front();
        answers.pop_front();
        return answer.value_or(request.defaultAnswer);
    })
    , opener([this](const QString &url) {
        opened << url;
        return openResult;
    })
    , starter([this](const QString &program) {
        started << program;
        return startResult;
    })
    , folderOverride(programDir.path())
{
}
