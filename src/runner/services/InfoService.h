// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QVariantMap>
#include <functional>

// A native service that answers with facts read from the system at the moment of asking
// (device, locale, package, folders, displays, theme, tray).
class InfoService final : public QObject
{
    Q_OBJECT
public:
    explicit InfoService(std::function<QVariantMap()> read, QObject *parent = nullptr)
        : QObject(parent), m_read(std::move(read))
    {
    }

    Q_INVOKABLE QVariantMap read() const { return m_read(); }
    Q_INVOKABLE QVariant value(const QString &key) const { return m_read().value(key); }

private:
    std::function<QVariantMap()> m_read;
};
