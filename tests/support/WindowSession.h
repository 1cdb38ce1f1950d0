// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestEnvironment.h"
#include "data/LibraryStore.h"
#include "explorer/ExplorerPage.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadManager.h"
#include "widgets/FolderListModel.h"
#include "widgets/FolderListRoles.h"
#include "widgets/FolderListView.h"
#include "window/AppServices.h"
#include "window/LumoraApp.h"
#include "window/MyHomePage.h"

#include <QMainWindow>
#include <QTest>
#include <functional>
#include <memory>

// The window as a user has it, for the window's end-to-end tests: the application's services on
// a fresh home, and the main window shown with its home page. Downloads still running when it
// closes stop before the services go, so a case that failed halfway leaves nothing behind.
class WindowSession
{
public:
    ~WindowSession() { close(); }

    // `prepare` changes the services (settings, say) before the window opens. False when the
    // window did not show.
    bool open(const std::function<void(ServiceRegistry &)> &prepare = {})
    {
        useFreshAppPaths();
        m_registry = std::make_unique<ServiceRegistry>();
        AppServices::start(*m_registry);
        if (prepare)
            prepare(*m_registry);
        m_window = std::make_unique<QMainWindow>();
        m_app = std::make_unique<LumoraApp>(*m_registry, m_window.get());
        setUpMainWindow(m_window.get());
        return QTest::qWaitForWindowExposed(m_window.get());
    }

    void close()
    {
        if (m_registry) {
            auto stopping = m_registry->get<DownloadManager>()->shutdown();
            QTRY_VERIFY_WITH_TIMEOUT(stopping.isReady(), 30000);
        }
        m_app.reset();
        m_window.reset();
        m_registry.reset();
    }

    ServiceRegistry &registry() const { return *m_registry; }
    LibraryStore &store() const { return *m_registry->get<LibraryStore>(); }
    QMainWindow &window() const { return *m_window; }
    LumoraApp &app() const { return *m_app; }
    // The page shown, when it is a folder's.
    ExplorerPage *explorer() const { return qobject_cast<ExplorerPage *>(m_app->home().currentPage()); }

    // The row of a record in the folder shown.
    QModelIndex rowOf(qint64 id) const
    {
        return explorer()->model()->index(explorer()->model()->rowOfFile(id));
    }

    qint64 statusOf(qint64 id) const { return rowOf(id).data(FolderListRole::status).toLongLong(); }

    // Clicks a part of a record's row (its button, its title) as a user does.
    void clickRow(qint64 id, FolderListRowPart part) const
    {
        FolderListView *list = explorer()->listView();
        const QModelIndex index = rowOf(id);
        list->scrollTo(index);
        const QRect box = list->partRect(index, part);
        QVERIFY2(!box.isEmpty(), "the row offers no such button now");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
    }

private:
    std::unique_ptr<ServiceRegistry> m_registry;
    std::unique_ptr<QMainWindow> m_window;
    std::unique_ptr<LumoraApp> m_app;
};
