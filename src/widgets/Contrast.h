#pragma once

#include <QColor>

// The contrast text needs against its ground to be read by everyone (WCAG 1.4.3).
constexpr double kReadableContrast = 4.5;

// The contrast ratio of two colours, from 1 (equal) to 21 (black on white).
double contrastRatio(const QColor &a, const QColor &b);

// preferred, or the nearest shade of it that reaches kReadableContrast against background.
QColor readableOn(const QColor &preferred, const QColor &background);
