#pragma once

#include "settings/TermListFormat.h"

#include <QDialog>

#include <optional>

class QPlainTextEdit;
class QPushButton;
class QSpinBox;

// The list of terms and addresses: two lists of one entry a line and the pause between two
// terms. "Speichern" checks both lists and writes begriffsliste.txt; "Liste starten" checks
// them, writes the file and closes with StartRequested, so that the main window runs the list;
// Abbrechen, Escape and the close box change nothing.
class frmBegriffsliste : public QDialog
{
    Q_OBJECT

public:
    // What exec() returns after "Liste starten".
    static constexpr int StartRequested = 2;

    // mayStart: whether "Liste starten" is offered (not while a run is under way).
    frmBegriffsliste(const TermList &list, bool mayStart, QWidget *parent = nullptr);

    // The list as the fields hold it, once checked: after "Liste starten".
    TermList list() const { return checked; }

private:
    void showList(const TermList &list);
    // The list of the fields, or nothing after telling the user the first fault.
    std::optional<TermList> fieldsChecked(bool forStart);
    void saveClicked();
    void startClicked();

    TermList checked;
    QPlainTextEdit *txtBegriffe = nullptr;
    QPlainTextEdit *txtAdressen = nullptr;
    QSpinBox *spinPause = nullptr;
    QPushButton *butListeStarten = nullptr;
    QPushButton *butSpeichern = nullptr;
    QPushButton *butAbbrechen = nullptr;
};
