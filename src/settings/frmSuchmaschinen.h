#pragma once

#include "model/EngineCatalogue.h"

#include <QDialog>

#include <array>

struct RunState;
class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollArea;

// The engines dialog: name, character set, the five page addresses and the own result rule
// (three selectors) of each of the eight engine rows. OK checks every field, then puts the
// rows into the catalogue and writes suchmaschinen.ini; Abbrechen, Escape and the close box
// change nothing. "Standard" and "Suchmaschinen von heute" fill every row, with the built-in
// engines or with those of today.
class frmSuchmaschinen : public QDialog
{
    Q_OBJECT

public:
    explicit frmSuchmaschinen(RunState &state, QWidget *parent = nullptr);

    // The rows of the example file docs/suchmaschinen-beispiel.ini, built into the program.
    static EngineDefinitions todaysEngines();

    // The rows as the fields hold them.
    EngineDefinitions rows() const;

private:
    void showRows(const EngineDefinitions &engines);
    void okClicked();
    // The first field that is wrong, with the message naming it; nothing when all are right.
    bool findProblem(QLineEdit *&field, QString &message) const;

    struct RowFields {
        QLineEdit *name = nullptr;
        QComboBox *charset = nullptr;
        std::array<QLineEdit *, kMaxPages> pages{};
        QLineEdit *result = nullptr;
        QLineEdit *skip = nullptr;
        QLineEdit *noResults = nullptr;
    };

    RunState &state;
    std::array<RowFields, kEngineCount> fields;
    QScrollArea *scrEngines = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *StandardButton = nullptr;
    QPushButton *TodayButton = nullptr;
};
