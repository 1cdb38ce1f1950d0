// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/AfterFirstFrame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

// Being a child of the window, the object is deleted with it if no paint ever comes; the filter
// goes in at once, so a window shown later still triggers it.
AfterFirstFrame::AfterFirstFrame(QWidget *window, std::function<void()> work) : QObject(window), m_work(std::move(work))
{
    window->installEventFilter(this);
}

void AfterFirstFrame::run(QWidget *window, std::function<void()> work)
{
    // Without a window the work is queued for the next turn of the event loop.
    if (!window) {
        QTimer::singleShot(0, std::move(work));
        return;
    }
    new AfterFirstFrame(window, std::move(work));
}

bool AfterFirstFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The filter comes off at the first paint so later paints queue nothing; the base result is
    // returned, so the paint itself goes on.
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        // Once this paint is done and the frame is on the screen.
        QTimer::singleShot(0, this, [this] {
            m_work();
            deleteLater();
        });
    }
    return QObject::eventFilter(watched, event);
}
