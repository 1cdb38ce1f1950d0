// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// A turning arc: work is going on.
class BusyIndicator final : public QWidget
{
    Q_OBJECT
public:
    // `color` paints the arc. It starts turning only once shown.
    explicit BusyIndicator(QColor color, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    QTimer m_timer;
    // The start of the arc in degrees, stepped by 6 and kept within 0..354.
    int m_angle = 0;
};
