// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreferencesService.h"

// An INI file in user scope under organisation lumora and application runner, such as
// ~/.config/lumora/runner.ini on Linux.
PreferencesService::PreferencesService(QObject *parent)
    : QObject(parent), m_settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("lumora"),
                                  QStringLiteral("runner"))
{
}

QVariant PreferencesService::value(const QString &key, const QVariant &fallback) const
{
    return m_settings.value(key, fallback);
}

// QSettings may write the change to disk later rather than at once.
void PreferencesService::setValue(const QString &key, const QVariant &value)
{
    m_settings.setValue(key, value);
}

void PreferencesService::remove(const QString &key)
{
    // Removing a key also removes every key below it, such as group/key when group is removed.
    m_settings.remove(key);
}
