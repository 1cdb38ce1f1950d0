#pragma once

#include <QObject>
#include <memory>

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
    bool isActive() const { return m_tray != nullptr; }
    QSystemTrayIcon *trayIcon() const { return m_tray.get(); }
    QMenu *menu() const { return m_menu.get(); }

Q_SIGNALS:
    void showWindowRequested();
    void hideWindowRequested();
    void exitRequested();

private:
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_tray;
};
