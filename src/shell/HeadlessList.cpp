#include "shell/HeadlessList.h"

#include "settings/TermListFile.h"
#include "shell/ListRunner.h"
#include "shell/ShellText.h"
#include "shell/StopSignal.h"

#include <QEventLoop>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace HeadlessList {

namespace {

void writeLine(std::FILE *to, const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fflush(to);
}

} // namespace

int run(const HeadlessRun::Arguments &arguments)
{
    const QString file = arguments.storedList ? TermListFile::path() : arguments.listFile;
    const TermListFile::Loaded loaded = TermListFile::load(file);
    if (loaded.status != TermListFile::Loaded::Status::Read) {
        writeLine(stderr, loaded.message);
        return 2;
    }
    const TermList &list = loaded.list;
    if (list.terms.isEmpty()) {
        writeLine(stderr, ShellText::HeadlessListEmpty.arg(file));
        return 2;
    }

    int worst = 0;
    QEventLoop loop;
    // One owner of the signals for the whole list: in a term's run a signal ends that run as Stop
    // does, in a pause it ends the list; no term after it begins.
    StopSignal stop;
    std::function<void()> listenInPause;
    ListRunner runner({[&](int index, int count, const QString &term) {
                           // The CSV names each row's term itself, and a line between would break it.
                           if (!arguments.csv)
                               writeLine(stdout, ShellText::headlessListTerm(index, count, term));
                           HeadlessRun::Arguments one = arguments;
                           one.address = list.addresses.first();
                           one.rivals = list.addresses.mid(1);
                           one.term = term;
                           const int code = HeadlessRun::runTerm(one, &stop);
                           worst = std::max(worst, code);
                           listenInPause();
                           // A run that could not begin or be kept, or a signal, ends the list.
                           return code == 0 || code == 1;
                       },
                       {},
                       [&loop](int, int) { loop.quit(); }});
    listenInPause = [&stop, &runner] { stop.setHandler([&runner](int) { runner.stop(); }); };
    listenInPause();
    runner.start(list.terms, list.pauseSeconds);
    loop.exec();
    if (stop.received() != 0 && worst < 128) {
        writeLine(stderr, ShellText::headlessListSignalled(stop.received()));
        worst = 128 + stop.received();
    }
    return worst;
}

} // namespace HeadlessList
