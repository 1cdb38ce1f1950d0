// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class DownloadButton;
class HomeProvider;
class LogoWithText;
class QVBoxLayout;
class QPushButton;
class QToolButton;
struct VisualTheme;

// One entry of the navigation pane: a group header or an item leading to a location.
struct PaneEntry
{
    bool header = false;
    QString key;   // location of an item
    QString icon;  // asset of an item
    QString title;
    bool operator==(const PaneEntry &) const = default;
};

// MY FILES with the root folders other than Download, then SYSTEM with Setting and About.
QList<PaneEntry> generatePaneItem(const HomeProvider &home);

// The left pane: logo, the download button, the entries and the Light/Dark switch.
class NavigationPane final : public QWidget
{
    Q_OBJECT
public:
    explicit NavigationPane(QWidget *parent = nullptr);

    void setEntries(const QList<PaneEntry> &entries, const QString &currentLocation, const VisualTheme &theme);
    void retranslate();
    QToolButton *itemFor(const QString &key) const;
    QPushButton *downloadButton() const;
    QPushButton *lightButton() const { return m_lightButton; }
    QPushButton *darkButton() const { return m_darkButton; }
    QStringList itemTitles() const;

Q_SIGNALS:
    void itemPressed(const QString &key);
    void downloadPressed();
    void lightPressed();
    void darkPressed();

private:
    LogoWithText *m_logo;
    DownloadButton *m_downloadButton;
    QWidget *m_entries;
    QVBoxLayout *m_entriesLayout;
    QPushButton *m_lightButton;
    QPushButton *m_darkButton;
    QList<QToolButton *> m_items;
};
