#pragma once

#include "config-zelvano.h"
#include "history/HistoryQueries.h"

#include <QList>
#include <QtPlugin>

class QWidget;

// The history window's chart of a pair's places over time. The chart module draws it, the only
// part of the program that links Qt Charts; the window loads the module when it is first shown
// (HistoryChartModule.h).
class HistoryChart
{
public:
    virtual ~HistoryChart() = default;

    // The chart on screen. Its parent owns it, and this chart with it.
    virtual QWidget *view() = 0;
    // The pair's lines, one per engine, or per address and engine where lines carry an address
    // (a dash per address); a line not among them is taken away.
    virtual void draw(const QList<HistoryQueries::Series> &lines) = 0;
};

// What the module gives: a chart for each history window.
class HistoryChartMaker
{
public:
    virtual ~HistoryChartMaker() = default;

    virtual HistoryChart *makeChart(QWidget *parent) = 0;
};

Q_DECLARE_INTERFACE(HistoryChartMaker, ZLV_HISTORY_CHART_IID)
