#include "run/RowRules.h"

#include "fetch/RequestText.h"
#include "model/RunState.h"

#include <optional>
#include <utility>

std::shared_ptr<const ResultRule> RowRules::ruleFor(const RunState &state, int engine)
{
    Row &row = rows[size_t(engine)];
    const bool ruled = state.EngineRuled[size_t(engine)];
    const QString &host = state.EngineHost[size_t(engine)];
    const EngineRuleText &own = state.EngineRule[size_t(engine)];
    if (row.made && row.ruled == ruled && row.host == host && row.own == own)
        return row.rule;
    row.made = true;
    row.ruled = ruled;
    row.host = host;
    row.own = own;
    row.rule.reset();
    if (ruled) {
        // The rule goes by the host's name, whatever port the row asks at.
        const QString name = splitHostPart(host).host.toLower();
        std::optional<ResultRule> rule = rowRule(name.toStdString(), own.result.toStdString(), own.skip.toStdString(),
                                                 own.noResults.toStdString());
        if (rule)
            row.rule = std::make_shared<const ResultRule>(std::move(*rule));
    }
    return row.rule;
}
