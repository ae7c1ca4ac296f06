#pragma once

class QRect;
class QWidget;

// Gives a control of a window its name (its objectName, by which tests and the layout know
// it) and its geometry.
void place(QWidget *widget, const char *name, const QRect &geometry);
