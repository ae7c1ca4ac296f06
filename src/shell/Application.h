#pragma once

class QApplication;
class QIcon;

namespace Application {

// Application name, icon and German texts in Qt's own dialogs and buttons.
void setUp(QApplication &app);

// The application icon in its 16 and 32 pixel forms.
QIcon appIcon();

} // namespace Application
