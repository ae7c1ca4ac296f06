#include "shell/HeadlessList.h"

#include "settings/TermListFile.h"
#include "shell/ListRunner.h"
#include "shell/ShellText.h"

#include <QEventLoop>

#include <algorithm>
#include <cstdio>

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
    ListRunner runner({[&](int index, int count, const QString &term) {
                           // The CSV names each row's term itself, and a line between would break it.
                           if (!arguments.csv)
                               writeLine(stdout, ShellText::headlessListTerm(index, count, term));
                           HeadlessRun::Arguments one = arguments;
                           one.address = list.addresses.first();
                           one.rivals = list.addresses.mid(1);
                           one.term = term;
                           const int code = HeadlessRun::runTerm(one);
                           worst = std::max(worst, code);
                           // A run that could not begin or be kept says the list cannot go on.
                           return code != 2;
                       },
                       {},
                       [&loop](int, int) { loop.quit(); }});
    runner.start(list.terms, list.pauseSeconds);
    loop.exec();
    return worst;
}

} // namespace HeadlessList
