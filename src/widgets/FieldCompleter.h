#pragma once

#include <QCompleter>
#include <QStringList>

class QLineEdit;
class QStringListModel;

// Offers, in a list under a text box, the words that hold what is typed. Enter or keypad Enter
// with the list open takes the highlighted word, if any, closes the list and tells entered(),
// all with one press; Escape only closes it. A list that would offer only the text typed does
// not open.
class FieldCompleter : public QCompleter
{
    Q_OBJECT

public:
    // Becomes the field's completer, owned by it.
    explicit FieldCompleter(QLineEdit *edit);

    void setWords(const QStringList &words);

signals:
    // Enter closed the list: the field holds what the user chose.
    void entered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Leaves the typed text out of the offer when it is all there would be.
    void offerFor(const QString &typed);

    QLineEdit *field;
    QStringListModel *offer;
    QStringList words;
};
