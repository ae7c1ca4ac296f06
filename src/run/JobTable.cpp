#include "run/JobTable.h"

#include "fetch/RequestText.h"
#include "model/RunState.h"
#include "run/QueryEncoding.h"
#include "run/RunText.h"
#include "run/RunView.h"

std::optional<QString> PrepareRun(RunView &view, RunState &state)
{
    const QString term = view.queryText();
    if (term.size() < 2) {
        view.showMessage(RunText::QueryTooShort);
        view.focusQuery();
        return std::nullopt;
    }
    state.PagesPerEngine = view.pageIndex() + 1;
    return encodedQueryFor(term);
}

QString substituteQuery(const QString &urlTemplate, const QString &encodedQuery)
{
    // QString::replace scans forward and never rescans what it inserted.
    return QString(urlTemplate).replace(QStringLiteral("##query##"), encodedQuery, Qt::CaseSensitive);
}

QStringList BuildJobTable(const RunView &view, RunState &state, const QString &encodedQuery)
{
    // Every answer of the last run goes, those above the new job count too: nothing reads
    // them any more, and they may hold hundreds of mebibytes. Their memory waits for this
    // run's answers. The free slots' buffers share them, so they go first.
    for (int k = 1; k <= kFetchSlots; ++k) {
        if (state.Slot[k].Job == 0)
            state.SpareAnswers.keep(state.Slot[k].ReceiveBuffer);
    }
    for (int j = 1; j < kJobSlots; ++j) {
        QByteArray old = state.JobResult(j);
        state.setJobResult(j, QByteArray());
        state.SpareAnswers.keep(old);
    }

    for (int e = 1; e <= kEngineCount; ++e)
        state.EngineEnabled[e] = view.engineTicked(e);

    QStringList rows;
    for (int e = 1; e <= kEngineCount; ++e) {
        if (state.EngineEnabled[e]) {
            rows << state.EngineTable[e][1];
            state.EngineRow[e] = int(rows.size());
        }
    }

    // Each engine takes the term in its own character set.
    std::array<QString, kEngineSlots> engineQuery;
    for (int e = 1; e <= kEngineCount; ++e) {
        engineQuery[e] = queryInCharset(encodedQuery, state.EngineCharset[e]);
        state.EngineUnsent[e] = unsentLetters(encodedQuery, state.EngineCharset[e]);
    }

    int job = 1;
    for (int p = 1; p <= state.PagesPerEngine; ++p) {
        for (int e = 1; e <= kEngineCount; ++e) {
            if (!state.EngineEnabled[e])
                continue;
            state.JobUrl[job] = substituteQuery(state.EngineTable[e][p + 1], engineQuery[e]);
            const JobTarget target = splitJobUrl(state.JobUrl[job]);
            state.JobHost[job] = target.host;
            state.JobPath[job] = target.path;
            state.JobSecure[job] = target.secure;
            state.JobPort[job] = target.port;
            state.JobEngine[job] = e;
            state.JobPage[job] = p;
            ++job;
        }
    }
    state.JobCount = job - 1;
    // More than one block a job would only be held until the end of the run.
    state.SpareAnswers.trim(std::size_t(state.JobCount));
    return rows;
}
