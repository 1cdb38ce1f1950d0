// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ChoiceComboBox.h"

#include <QKeyEvent>
#include <QWheelEvent>

ChoiceComboBox::ChoiceComboBox(QWidget *parent) : QComboBox(parent)
{
    // Focus comes by Tab or a click, never by the wheel.
    setFocusPolicy(Qt::StrongFocus);
}

void ChoiceComboBox::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}

void ChoiceComboBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        showPopup();
        event->accept();
        return;
    default:
        break;
    }
    // Typed letters would jump to the entry they start.
    const bool typed = !event->text().isEmpty() && event->text().at(0).isPrint() &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typed && event->key() != Qt::Key_Space) {
        showPopup();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}
