#pragma once

#include <QPointer>
#include <QWidget>

class BusyIndicator;

// Dims the whole explorer with a turning ring while a playlist is fetched, and takes every
// click and key until it goes: nothing below can be used meanwhile.
class LoadingOverlay final : public QWidget
{
    Q_OBJECT
public:
    // Covers `page` (its parent) and follows its size.
    explicit LoadingOverlay(QWidget *page);

    void setActive(bool active);
    bool isActive() const { return isVisible(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    BusyIndicator *m_ring;
    QPointer<QWidget> m_focusBefore;
};
