#pragma once

#include "model/EngineRule.h"
#include "model/Limits.h"
#include "results/ResultRules.h"

#include <QString>

#include <array>
#include <memory>

struct RunState;

// The result rule each engine row's pages are read with, made when the row first needs it and
// again only once its host or its own parts have changed. Rules are shared with the pages still
// being read under them.
class RowRules
{
public:
    // Null for a row that reads every link of its pages: a row of the built-in catalogue, or one
    // whose host has no built-in rule and which sets no part of its own.
    std::shared_ptr<const ResultRule> ruleFor(const RunState &state, int engine);

private:
    struct Row {
        bool made = false;
        bool ruled = false;
        QString host;
        EngineRuleText own;
        std::shared_ptr<const ResultRule> rule;
    };
    std::array<Row, kEngineSlots> rows;
};
