#pragma once

class QApplication;
class QFont;
class QIcon;

namespace Application {

// What has to stand before the QApplication exists; main calls it first.
void beforeStart();

// Application name, icon and German texts in Qt's own dialogs and buttons.
void setUp(QApplication &app);

// The face and size every window is laid out for.
QFont dialogFont();

// The application icon in its 16 and 32 pixel forms.
QIcon appIcon();

} // namespace Application
