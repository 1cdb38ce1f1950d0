// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Runs work once a window (shown now or later) has painted its first frame, so that what can
// wait (reaching the session bus, checking the tools) does not hold that frame back. Without
// a window the work runs on the next turn of the event loop.
class AfterFirstFrame final : public QObject
{
    Q_OBJECT
public:
    static void run(QWidget *window, std::function<void()> work);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AfterFirstFrame(QWidget *window, std::function<void()> work);

    std::function<void()> m_work;
};
