// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSlider>

// A thin horizontal bar (track 4 high, no visible thumb) whose played part is drawn in the
// accent colour. A slider underneath: dragging, clicking and the arrow keys move it.
class SeekBar final : public QSlider
{
    Q_OBJECT
public:
    static constexpr int resolution = 10000;

    explicit SeekBar(const QString &accessibleName, QWidget *parent = nullptr);

    // 0.0 to 1.0; ignored while the user drags.
    void setFraction(double fraction);
    double fraction() const { return double(value()) / resolution; }

Q_SIGNALS:
    // The user moved the bar (drag, click or keys), 0.0 to 1.0.
    void fractionChosen(double fraction);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int valueAt(const QPointF &point) const;
};
