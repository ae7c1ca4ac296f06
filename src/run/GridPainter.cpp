#include "run/GridPainter.h"

#include "platform/CodePage.h"
#include "platform/FlexGrid.h"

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
    verdicts.fill(Verdict{});
}

std::uint32_t GridPainter::colorFor(const RunState &state, int job, const QString &address)
{
    useAddress(address);
    const QByteArray &result = state.JobResult(job);
    if (result.isEmpty())
        return CellColor::White;
    if (result == JobMarker::Waiting)
        return CellColor::Yellow;
    if (result == JobMarker::Timeout)
        return CellColor::Red;

    Verdict &verdict = verdicts[job];
    const std::uint64_t version = state.jobResultVersion(job);
    if (!verdict.valid || verdict.version != version) {
        verdict.found = addressEncodable
                        && memmem(result.constData(), size_t(result.size()), addressBytes.constData(),
                                  size_t(addressBytes.size())) != nullptr;
        verdict.version = version;
        verdict.valid = true;
    }
    return verdict.found ? CellColor::Green : CellColor::Grey;
}

void GridPainter::PaintGrid(const RunState &state, FlexGrid &grid, const QString &address)
{
    for (int j = 1; j <= state.JobCount; ++j) {
        const int engine = state.JobEngine[j];
        if (state.EngineEnabled[engine] <= 0)
            continue;
        grid.setCol(state.JobPage[j]);
        grid.setRow(state.EngineRow[engine]);
        grid.setCellBackColor(colorFor(state, j, address));
    }
}
