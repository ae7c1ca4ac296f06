#pragma once

#include <QLabel>

// A label or picture that reports left clicks. Screen readers see it as a link whose action
// clicks it; when it takes focus, Enter and Space click it too and a dotted frame shows the focus.
class ClickLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ClickLabel(QWidget *parent = nullptr);
    explicit ClickLabel(const QString &text, QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
