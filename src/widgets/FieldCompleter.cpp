#include "widgets/FieldCompleter.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringListModel>

#include <algorithm>

FieldCompleter::FieldCompleter(QLineEdit *edit)
    : QCompleter(edit)
    , field(edit)
    , offer(new QStringListModel(this))
{
    setModel(offer);
    setCaseSensitivity(Qt::CaseInsensitive);
    setFilterMode(Qt::MatchContains);
    field->setCompleter(this);
    // The field tells textEdited before it asks for the list, so the offer is ready by then.
    connect(field, &QLineEdit::textEdited, this, &FieldCompleter::offerFor);
}

void FieldCompleter::setWords(const QStringList &list)
{
    words = list;
    offerFor(field->text());
}

void FieldCompleter::offerFor(const QString &typed)
{
    const bool onlyTyped = !typed.isEmpty() && words.contains(typed)
                           && std::none_of(words.begin(), words.end(), [&typed](const QString &word) {
                                  return word != typed && word.contains(typed, Qt::CaseInsensitive);
                              });
    QStringList offered = words;
    if (onlyTyped)
        offered.removeAll(typed);
    // Set only when it differs: a new list would lose the highlighted word.
    if (offer->stringList() != offered)
        offer->setStringList(offered);
}

bool FieldCompleter::eventFilter(QObject *watched, QEvent *event)
{
    // Keys reach the list while it is open; the completer hands them to the field, which does
    // not start anything with Enter then.
    bool enter = false;
    if (event->type() == QEvent::KeyPress && watched != widget()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    const bool eaten = QCompleter::eventFilter(watched, event);
    // After the completer has taken the highlighted word and closed the list.
    if (enter && !popup()->isVisible())
        emit entered();
    return eaten;
}
