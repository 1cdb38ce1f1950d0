// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <memory>

class AppTheme;
class MyHomePage;
class QWidget;
class Router;
class ServiceRegistry;

// The root of the interface: the theme, the language, the router and the home shell in the
// given window. A change of theme or language applies at once to every screen.
class LumoraApp final : public QObject
{
    Q_OBJECT
public:
    // Start-up must have registered the services (the home state, the settings, the queue, the tray).
    LumoraApp(ServiceRegistry &registry, QWidget *window, QObject *parent = nullptr);
    ~LumoraApp() override;

    AppTheme &theme() { return *m_theme; }
    Router &router() { return *m_router; }
    MyHomePage &home() { return *m_home; }

    // Palette, style sheet and texts of the current theme and language.
    void apply();
    // A switch between light and dark moves the colours over this time.
    static constexpr int themeTransitionMs = 200;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ServiceRegistry &m_registry;
    QWidget *m_window;
    std::unique_ptr<AppTheme> m_theme;
    std::unique_ptr<Router> m_router;
    MyHomePage *m_home = nullptr;
    bool m_shownDark = false;
    class QVariantAnimation *m_transition = nullptr;
};

// Window set-up: title, size and minimum size, shown and focused; the close button is
// left to the home shell.
void setUpMainWindow(QWidget *window);
