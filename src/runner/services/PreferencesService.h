// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSettings>
#include <QVariant>

// Key-value preferences of the desktop's own kind (an INI file in the user's configuration
// folder), for what belongs to the host rather than to the library.
class PreferencesService final : public QObject
{
    Q_OBJECT
public:
    explicit PreferencesService(QObject *parent = nullptr);

    Q_INVOKABLE QVariant value(const QString &key, const QVariant &fallback = {}) const;
    Q_INVOKABLE void setValue(const QString &key, const QVariant &value);
    Q_INVOKABLE void remove(const QString &key);
    Q_INVOKABLE QString fileName() const { return m_settings.fileName(); }

private:
    QSettings m_settings;
};
