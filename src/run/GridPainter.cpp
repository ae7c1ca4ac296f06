#include "run/GridPainter.h"

#include "fetch/HttpStatus.h"
#include "platform/CodePage.h"
#include "platform/FlexGrid.h"
#include "run/CellText.h"

#include <string.h>

void GridPainter::useAddress(const QString &address)
{
    if (addressKnown && address == lastAddress)
        return;
    lastAddress = address;
    addressKnown = true;
    // Answers are held as the received bytes, so the address is compared in the same code page.
    addressEncodable = CodePage::canEncode(address);
    addressBytes = CodePage::fromUnicode(address);
    for (Verdict &verdict : verdicts)
        verdict.foundKnown = false;
}

GridPainter::Cell GridPainter::cellFor(const RunState &state, int job, const QString &address)
{
    useAddress(address);
    const QByteArray &result = state.JobResult(job);
    if (result.isEmpty())
        return {CellColor::White, CellText::NotRequested};
    if (result == JobMarker::Waiting)
        return {CellColor::Yellow, CellText::Loading};
    if (result == JobMarker::Timeout)
        return {CellColor::Red, CellText::failure(state.jobFailure(job), state.SockTimeOut)};

    Verdict &verdict = verdicts[job];
    const std::uint64_t version = state.jobResultVersion(job);
    if (!verdict.statusKnown || verdict.version != version) {
        verdict = Verdict{};
        verdict.version = version;
        verdict.statusKnown = true;
        const std::optional<HttpStatus::StatusLine> status = HttpStatus::parse(result);
        if (status && HttpStatus::isError(status->code))
            verdict.errorText = CellText::httpError(status->code, CodePage::toUnicode(status->text));
    }
    // The page of a failed server or proxy is no result page, whatever it names.
    if (!verdict.errorText.isEmpty())
        return {CellColor::Red, verdict.errorText};
    if (!verdict.foundKnown) {
        verdict.found = addressEncodable
                        && memmem(result.constData(), size_t(result.size()), addressBytes.constData(),
                                  size_t(addressBytes.size())) != nullptr;
        verdict.foundKnown = true;
    }
    return verdict.found ? Cell{CellColor::Green, CellText::Found} : Cell{CellColor::Grey, CellText::NotFound};
}

void GridPainter::PaintGrid(const RunState &state, FlexGrid &grid, const QString &address)
{
    for (int j = 1; j <= state.JobCount; ++j) {
        const int engine = state.JobEngine[j];
        if (state.EngineEnabled[engine] <= 0)
            continue;
        grid.setCol(state.JobPage[j]);
        grid.setRow(state.EngineRow[engine]);
        const Cell cell = cellFor(state, j, address);
        grid.setCellBackColor(cell.color);
        grid.setCellTip(CellText::cell(state.EngineTable[size_t(engine)][1], state.JobPage[j], cell.what));
    }
}
