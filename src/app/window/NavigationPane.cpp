// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/NavigationPane.h"

#include "base/AppTheme.h"
#include "base/HomeProvider.h"
#include "base/Localization.h"
#include "base/Router.h"
#include "util/TextUtils.h"
#include "widgets/DownloadButton.h"
#include "widgets/LogoWithText.h"
#include "widgets/SvgIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// Headers carry only a title, with an empty key and icon. Items take their key from Router, so the
// key compared in setEntries has the same form as the router's location.
QList<PaneEntry> generatePaneItem(const HomeProvider &home)
{
    QList<PaneEntry> entries;
    entries.append({true, {}, {}, l10n().myFiles()});
    // One item for each folder that rootFolders() returns, in that order, with the folder's image
    // as icon and its localized name as title.
    for (const YdlFolder &folder : home.rootFolders())
        entries.append({false, Router::sidebar(folder.id), folder.imageUrl,
                        getNameL10n(folder.name)});
    entries.append({true, {}, {}, l10n().system()});
    entries.append({false, Router::settings(), QStringLiteral("assets/svg/ic_settings.svg"), l10n().setting()});
    entries.append({false, Router::about(), QStringLiteral("assets/svg/ic_about.svg"), l10n().about()});
    return entries;
}

NavigationPane::NavigationPane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NavigationPane"));
    setAttribute(Qt::WA_StyledBackground);
    // The fixed width keeps the page column from moving when entry titles change length.
    setFixedWidth(272);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 16, 12, 12);
    column->setSpacing(4);

    m_logo = new LogoWithText(this);
    column->addWidget(m_logo);
    column->addSpacing(12);

    m_downloadButton = new DownloadButton(this);
    connect(m_downloadButton, &QPushButton::clicked, this, &NavigationPane::downloadPressed);
    column->addWidget(m_downloadButton);

    m_entries = new QWidget(this);
    m_entriesLayout = new QVBoxLayout(m_entries);
    m_entriesLayout->setContentsMargins(0, 0, 0, 0);
    m_entriesLayout->setSpacing(2);
    column->addWidget(m_entries);
    // The stretch pushes the Light/Dark switch to the bottom of the pane.
    column->addStretch();

    auto *footer = new QHBoxLayout;
    m_lightButton = new QPushButton(this);
    m_darkButton = new QPushButton(this);
    for (QPushButton *button : {m_lightButton, m_darkButton}) {
        // Checkable so the pair shows the current theme; setEntries sets both checks.
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(34);
        footer->addWidget(button);
    }
    connect(m_lightButton, &QPushButton::clicked, this, &NavigationPane::lightPressed);
    connect(m_darkButton, &QPushButton::clicked, this, &NavigationPane::darkPressed);
    column->addLayout(footer);
    // Texts are set once the widgets exist; later language changes call retranslate again.
    retranslate();
}

void NavigationPane::retranslate()
{
    m_downloadButton->retranslate();
    m_lightButton->setText(l10n().light());
    m_darkButton->setText(l10n().dark());
}

// Rebuilds every entry from scratch: deleting the old direct children also removes them from the
// layout, and m_items is cleared so itemFor never returns a deleted button.
void NavigationPane::setEntries(const QList<PaneEntry> &entries, const QString &currentLocation, const VisualTheme &theme)
{
    qDeleteAll(m_entries->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    m_items.clear();
    const QColor normalIcon = theme.paneUnselectedText;
    // A selected icon is white on dark and the accent color on light.
    const QColor selectedIcon = theme.dark ? QColor(Qt::white) : theme.accent;
    for (const PaneEntry &entry : entries) {
        if (entry.header) {
            auto *header = new QLabel(entry.title, m_entries);
            header->setObjectName(QStringLiteral("PaneHeader"));
            // Left in every language: right-to-left text must not flip the layout.
            header->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
            m_entriesLayout->addWidget(header);
            continue;
        }
        auto *item = new QToolButton(m_entries);
        item->setObjectName(QStringLiteral("PaneItem"));
        item->setText(entry.title);
        item->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        item->setCursor(Qt::PointingHandCursor);
        // An item is selected only when its key equals the location exactly.
        const bool selected = entry.key == currentLocation;
        item->setProperty("selected", selected);
        item->setProperty("key", entry.key);
        item->setIcon(SvgIcon::icon(entry.icon, selected ? selectedIcon : normalIcon));
        item->setIconSize(QSize(22, 22));
        // The key is copied into the lambda, so the button keeps it after entries is gone.
        connect(item, &QToolButton::clicked, this, [this, key = entry.key] { Q_EMIT itemPressed(key); });
        m_entriesLayout->addWidget(item);
        m_items.append(item);
    }
    // The button of the active theme gets a white icon, the other one the unselected color.
    m_lightButton->setIcon(SvgIcon::icon(QStringLiteral("assets/svg/ic_sun.svg"), theme.dark ? normalIcon : Qt::white, 18));
    m_darkButton->setIcon(SvgIcon::icon(QStringLiteral("assets/svg/ic_moon.svg"), theme.dark ? Qt::white : normalIcon, 18));
    m_lightButton->setChecked(!theme.dark);
    m_darkButton->setChecked(theme.dark);
    m_logo->setDark(theme.dark);
}

QPushButton *NavigationPane::downloadButton() const
{
    return m_downloadButton;
}

// A linear search over items only; a header title or an unknown key gives nullptr.
QToolButton *NavigationPane::itemFor(const QString &key) const
{
    for (QToolButton *item : m_items)
        if (item->property("key").toString() == key)
            return item;
    return nullptr;
}

QStringList NavigationPane::itemTitles() const
{
    // Item titles only, in pane order; headers are left out.
    QStringList titles;
    for (QToolButton *item : m_items)
        titles.append(item->text());
    return titles;
}
