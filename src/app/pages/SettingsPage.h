// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class AppTheme;
class SettingsView;
struct SettingsParts;

// The page of "/ydl/settings": the settings view in a scrolling column.
class SettingsPage final : public QWidget
{
    Q_OBJECT
public:
    SettingsPage(const SettingsParts &parts, AppTheme &theme, QWidget *parent = nullptr);
    SettingsView *view() const { return m_view; }

private:
    SettingsView *m_view;
};
