#pragma once

#include "model/EngineRule.h"

#include <QDialog>

struct RunState;
class QComboBox;
class QPushButton;
class SelectAllLineEdit;

// The settings dialog: timeout by named speed, proxy host and port, and how the address is
// compared on the rows of the user's engines file. OK stores them in the run state and
// rewrites the options file; Abbrechen and the close box change nothing.
class frmEinstellungen : public QDialog
{
    Q_OBJECT

public:
    explicit frmEinstellungen(RunState &state, QWidget *parent = nullptr);

    // Writes the options file from the dialog's own controls; false when it cannot be written.
    bool Save_Options();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void okClicked();
    AddressScope chosenScope() const;

    RunState &state;
    SelectAllLineEdit *txtProxy = nullptr;
    SelectAllLineEdit *txtPort = nullptr;
    QComboBox *comboTimeout = nullptr;
    QComboBox *comboAdressvergleich = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
};
