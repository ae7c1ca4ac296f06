#pragma once

#include <QDialog>

#include <cstdint>
#include <stdexcept>

class QLabel;
class QPushButton;

// The about box: title, version, description, the maker's notice, and a button that
// starts the system's information program. Created afresh for every opening.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    // Raised by GetKeyValue for a value that reads as zero bytes.
    class KeyValueError : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    explicit frmAbout(QWidget *parent = nullptr);

    // Starts the program the registry names, or tells the user it is not available.
    void StartSysInfo();

    // Reads a text or DWORD value below KeyRoot into KeyVal; false (and KeyVal empty)
    // when the key cannot be opened or the value cannot be read. A value of size 0
    // raises KeyValueError.
    static bool GetKeyValue(const std::uint32_t &KeyRoot, const QString &KeyName, const QString &SubKeyRef,
                            QString &KeyVal);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void load();

    QPushButton *cmdOK = nullptr;
    QLabel *picIcon = nullptr;
    QPushButton *cmdSysInfo = nullptr;
    QLabel *lblDescription = nullptr;
    QLabel *lblDisclaimer = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
};
