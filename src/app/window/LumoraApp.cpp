// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/LumoraApp.h"

#include "base/AppLocale.h"
#include "base/AppTheme.h"
#include "base/HomeProvider.h"
#include "base/Localization.h"
#include "base/Router.h"
#include "data/StorageService.h"
#include "platform/Notifier.h"
#include "registry/ServiceRegistry.h"
#include "window/MyHomePage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QMainWindow>
#include <QVariantAnimation>

// The theme is built in the initialiser list because apply reads it; the router starts at the
// download folder, or RootFolderId::download when there is none. apply runs before m_home exists,
// so the first theme is set at once without a transition.
LumoraApp::LumoraApp(ServiceRegistry &registry, QWidget *window, QObject *parent)
    : QObject(parent), m_registry(registry), m_window(window),
      m_theme(std::make_unique<AppTheme>(*registry.get<StorageService>()))
{
    auto home = registry.get<HomeProvider>();
    const qint64 downloadFolder = home->downloadFolder() ? home->downloadFolder()->id : RootFolderId::download;
    m_router = std::make_unique<Router>(Router::sidebar(downloadFolder));
    apply();
    m_home = new MyHomePage(registry, *m_theme, *m_router, window, createPlatformNotifier());
    // The home page becomes the central widget only in a QMainWindow; in another widget it stays a
    // plain child.
    if (auto *mainWindow = qobject_cast<QMainWindow *>(window))
        mainWindow->setCentralWidget(m_home);
    window->installEventFilter(this);
    // A change of theme or language re-applies palette and language, then retranslates the home
    // page.
    connect(m_theme.get(), &AppTheme::changed, this, [this] {
        apply();
        m_home->retranslate();
    });
}

LumoraApp::~LumoraApp() = default;

namespace {
void applyVisualTheme(const VisualTheme &theme)
{
    QApplication::setPalette(theme.palette);
    qApp->setStyleSheet(theme.styleSheet);
}
} // namespace

void LumoraApp::apply()
{
    // A transition runs only once the home page exists and the theme switches between light and
    // dark; other changes apply directly.
    const VisualTheme theme = m_theme->current();
    if (m_home && theme.dark != m_shownDark) {
        // Light and dark blend into each other; the last step is the theme itself.
        const VisualTheme from = m_shownDark ? AppTheme::darkTheme() : AppTheme::lightTheme();
        // Stopping deletes the running animation, since it was started with DeleteWhenStopped.
        if (m_transition)
            m_transition->stop();
        m_transition = new QVariantAnimation(this);
        m_transition->setDuration(themeTransitionMs);
        m_transition->setStartValue(0.0);
        m_transition->setEndValue(1.0);
        // The progress goes from 0 to 1 over themeTransitionMs; at 100 ms of 200 the colours are
        // halfway between the two themes.
        connect(m_transition, &QVariantAnimation::valueChanged, this, [from, theme](const QVariant &t) {
            applyVisualTheme(AppTheme::interpolate(from, theme, t.toDouble()));
        });
        connect(m_transition, &QVariantAnimation::finished, this, [this, theme] {
            applyVisualTheme(theme);
            m_transition = nullptr;
        });
        m_transition->start(QAbstractAnimation::DeleteWhenStopped);
    } else if (!m_transition) {
        applyVisualTheme(theme);
    }
    m_shownDark = theme.dark;
    // The stored language resolves against the offered ones (English when none matches).
    installLocalizations(lookupAppLocalizations(AppLocale::resolve(m_theme->locale()).code()));
    // Every language, Arabic included, keeps the left-to-right layout.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

bool LumoraApp::eventFilter(QObject *watched, QEvent *event)
{
    // Ignoring the event keeps the window open; returning true stops it reaching the window.
    if (watched == m_window && event->type() == QEvent::Close) {
        // The close button never closes the window by itself: the home shell decides.
        event->ignore();
        m_home->onCloseRequested();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void setUpMainWindow(QWidget *window)
{
    window->setWindowTitle(QStringLiteral("Lumora Youtube Downloader"));
    // Size and minimum size are the same, so the window cannot be made smaller than it opens.
    window->resize(1000, 600);
    window->setMinimumSize(1000, 600);
    window->showNormal();
    window->raise();
    window->activateWindow();
}
