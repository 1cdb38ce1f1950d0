// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/SettingsPage.h"

#include "base/Localization.h"
#include "pages/PageLayout.h"
#include "pages/SettingsView.h"

#include <QVBoxLayout>

// The localized "setting" text serves as both the accessible name and the header's title. The view
// is parented to the scroll area's content widget and added with stretch 1 so it takes the
// column's spare height.
SettingsPage::SettingsPage(const SettingsParts &parts, AppTheme &theme, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SettingsPage"));
    setAccessibleName(l10n().setting());
    QVBoxLayout *column = PageLayout::scrollingColumn(this, l10n().setting());
    m_view = new SettingsView(parts, theme, column->parentWidget());
    column->addWidget(m_view, 1);
}
