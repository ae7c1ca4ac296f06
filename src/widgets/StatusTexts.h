#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QLabel;
class QStatusBar;

// The two texts of a status bar: the status on the left, which takes the room left over, and
// a count on the right, as wide as its text. A label whose size may change asks the bar for a
// new layout with every text, and the bar then repaints in whole; so both labels are held at
// the sizes the bar's layout gave them, and a new text repaints its own label alone. The bar
// is laid out again only when a text needs other room: a count of another width, a status
// wider than its room (the bar then narrows its spacing too), a new font or style.
class StatusTexts : public QObject
{
public:
    // Adds both labels to bar, the status with text.
    StatusTexts(QStatusBar *bar, const QString &text);

    void setStatus(const QString &text);
    void setCount(const QString &text);
    QString status() const;
    QString count() const;
    QLabel *statusLabel() const { return statusPart; }
    QLabel *countLabel() const { return countPart; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void show(QLabel *label, const QString &text);
    // Lays the bar out with both labels free, then, while the bar is on screen, holds them at
    // their new sizes.
    void layOut();
    bool fits();
    // The width label asks for its present text, held or not; a run shows the same few texts
    // again and again, and measuring one takes a text layout.
    static int textWidth(const QLabel *label, QHash<QString, int> &known);

    QStatusBar *bar;
    QLabel *statusPart;
    QLabel *countPart;
    bool held = false;
    bool squeezed = false; // the last layout gave the status less room than its text
    int countWidth = 0;    // the width the count's text asked for at the last layout
    QHash<QString, int> statusWidths;
    QHash<QString, int> countWidths;
};
