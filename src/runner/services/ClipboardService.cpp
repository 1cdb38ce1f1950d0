// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardService.h"

#include <QClipboard>
#include <QGuiApplication>

ClipboardService::ClipboardService(QObject *parent) : QObject(parent)
{
    // Every change of the application clipboard is forwarded as changed for as long as the service
    // exists.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &ClipboardService::changed);
}

QString ClipboardService::text() const
{
    // Reads the standard clipboard, not the X11 selection, at the moment of the call.
    return QGuiApplication::clipboard()->text();
}

void ClipboardService::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}
