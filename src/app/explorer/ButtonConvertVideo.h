// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QTimer>

// The download button: accent fill, the convert icon and "Download". A press starts the
// convert action and makes the button busy for one second; presses while it is busy are
// ignored, so a double click starts one download.
class ButtonConvertVideo final : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int busyMs = 1000;

    explicit ButtonConvertVideo(QWidget *parent = nullptr);
    void retranslate();

    bool isBusy() const { return m_busy; }
    QTimer &busyTimer() { return m_busyTimer; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // A press that was not ignored.
    void convertPressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onPressed();

    bool m_busy = false;
    QTimer m_busyTimer;
};
