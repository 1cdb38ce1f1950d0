// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

// The tray icon and its menu: "Show window", "Hide", "Exit". Exists while minimizing to
// the tray is on.
class TrayManagerService final : public QObject
{
    Q_OBJECT
public:
    explicit TrayManagerService(QObject *parent = nullptr);
    ~TrayManagerService() override;

    void initTray();
    void disableTrayIcon();
    // Names the menu's entries in the language now in force.
    void retranslate();
    bool isActive() const { return m_tray != nullptr; }
    QSystemTrayIcon *trayIcon() const { return m_tray.get(); }
    QMenu *menu() const { return m_menu.get(); }

Q_SIGNALS:
    void showWindowRequested();
    void hideWindowRequested();
    void exitRequested();

private:
    std::unique_ptr<QMenu> m_menu;
    QAction *m_show = nullptr;
    QAction *m_hide = nullptr;
    QAction *m_exit = nullptr;
    std::unique_ptr<QSystemTrayIcon> m_tray;
};
