#include "model/EngineCatalogue.h"
#include "settings/EnginesFormat.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool sameRows(const EngineDefinitions &a, const EngineDefinitions &b)
{
    for (std::size_t e = 0; e < a.size(); ++e) {
        if (a[e].name != b[e].name || a[e].pages != b[e].pages || a[e].rule != b[e].rule)
            return false;
        // The built-in rows' own way is written as Windows-1252.
        const auto written = [](TermCharset c) { return c == TermCharset::Utf8 ? c : TermCharset::Windows1252; };
        if (written(a[e].charset) != written(b[e].charset))
            return false;
    }
    return true;
}

} // namespace

// Any file reads without a crash; every value it yields is one the dialog would accept too,
// and what it yields is written and read back unchanged and undamaged.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    static const EngineDefinitions builtIn = builtInEngines();
    const EnginesFormat::ParsedEngines parsed = EnginesFormat::parseEngines(bytes, builtIn);
    if (parsed.damage && (parsed.damage->line < 1 || parsed.damage->what.isEmpty()))
        std::abort();
    for (const EngineDefinition &engine : parsed.engines) {
        if (EnginesFormat::nameProblem(engine.name))
            std::abort();
        for (const QString &page : engine.pages) {
            if (EnginesFormat::addressProblem(page))
                std::abort();
        }
        for (const QString *selector : {&engine.rule.result, &engine.rule.skip, &engine.rule.noResults}) {
            if (EnginesFormat::selectorProblem(*selector))
                std::abort();
        }
    }
    const EnginesFormat::ParsedEngines again = EnginesFormat::parseEngines(
        EnginesFormat::serializeEngines(parsed.engines), EngineDefinitions{});
    if (again.damage || !sameRows(again.engines, parsed.engines))
        std::abort();
    return 0;
}
