// SPDX-License-Identifier: GPL-3.0-or-later
#include "explorer/LoadingOverlay.h"

#include "base/Localization.h"
#include "widgets/BusyIndicator.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

LoadingOverlay::LoadingOverlay(QWidget *page) : QWidget(page), m_page(page)
{
    setObjectName(QStringLiteral("LoadingOverlay"));
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    m_ring = new BusyIndicator(Qt::white, this);
    column->addWidget(m_ring, 0, Qt::AlignCenter);
    page->installEventFilter(this);
    // Once it covers the window it is no longer the page's child.
    connect(page, &QObject::destroyed, this, [this] {
        hide();
        deleteLater();
    });
    hide();
}

void LoadingOverlay::setActive(bool active)
{
    if (active == isVisible())
        return;
    if (active) {
        // Named when shown: in the language in force then.
        setAccessibleName(l10n().loading());
        m_ring->setAccessibleName(l10n().loading());
        m_focusBefore = QApplication::focusWidget();
        QWidget *window = m_page->window();
        if (parentWidget() != window) {
            setParent(window);
            window->installEventFilter(this);
        }
        setGeometry(parentWidget()->rect());
        raise();
        show();
        setFocus(Qt::OtherFocusReason);
    } else {
        hide();
        if (m_focusBefore)
            m_focusBefore->setFocus(Qt::OtherFocusReason);
    }
}

bool LoadingOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

bool LoadingOverlay::event(QEvent *event)
{
    // The window's shortcuts (Ctrl+L, F11, …) would act past it: it takes their keys itself.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void LoadingOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 128));
}

void LoadingOverlay::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void LoadingOverlay::keyPressEvent(QKeyEvent *event)
{
    event->accept();
}

bool LoadingOverlay::focusNextPrevChild(bool)
{
    // Keeps the focus: Tab must not reach the controls below.
    return true;
}
