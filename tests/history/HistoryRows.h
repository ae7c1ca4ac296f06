#pragma once

#include "support/HistoryFile.h"

#include <QVariant>

#include <string>
#include <vector>

// The rows of a query as text, "a|b|c" per row with NULL for a null value, so that a table read
// back compares with a table of literals at a glance.
inline std::vector<std::string> rowTexts(HistoryFile &file, const QString &sql)
{
    std::vector<std::string> texts;
    for (const QVariantList &row : file.rows(sql)) {
        std::string text;
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                text += '|';
            text += row[c].isNull() ? std::string("NULL") : row[c].toString().toStdString();
        }
        texts.push_back(text);
    }
    return texts;
}
