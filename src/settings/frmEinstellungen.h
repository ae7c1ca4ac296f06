#pragma once

#include <QDialog>

struct RunState;
class QComboBox;
class QPushButton;
class SelectAllLineEdit;

// The settings dialog: timeout by named speed, proxy host and port. OK stores them in the
// run state and rewrites the options file; Abbrechen and the close box change nothing.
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

    RunState &state;
    SelectAllLineEdit *txtProxy = nullptr;
    SelectAllLineEdit *txtPort = nullptr;
    QComboBox *comboTimeout = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
};
