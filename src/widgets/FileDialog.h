#pragma once

#include <QString>

class QWidget;

// The file dialogs: Qt's own, never the desktop's, so that they speak German with Qt's
// translations wherever the program runs. Tests give the answer (FileDialogTesting.h).
namespace FileDialog {

// The path the user chose to save to, or empty when they cancelled.
QString saveFileName(QWidget *parent, const QString &title, const QString &suggested, const QString &filter);

} // namespace FileDialog
