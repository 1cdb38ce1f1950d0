// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/UpdateInfo.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

class HomeProvider;
class QWidget;
class ServiceRegistry;
struct ToolCheck;

// The window's side of the tool check: the automatic check (after the first frame and every
// five minutes, when its rules call for one) and what follows from any check. The update
// service's answer is kept, due tools ask for the download screen (HomeProvider::needUpdate),
// and a newer application is offered in a dialog.
class UpdatePrompt final : public QObject
{
    Q_OBJECT
public:
    static constexpr int versionCheckIntervalMs = 300 * 1000;

    // `window`: where the dialog opens, and the window whose first frame starts the checks.
    UpdatePrompt(ServiceRegistry &registry, HomeProvider &home, QWidget *window, QObject *parent = nullptr);

    void stop() { m_timer.stop(); }
    QCoro::Task<void> runVersionCheck();

Q_SIGNALS:
    void applicationUpdateOffered(const UpdateInfo &info);
    // The new-version dialog was answered (the browser has the download link when its button
    // was pressed): the application ends.
    void exitWanted();

private:
    void onToolCheck(const ToolCheck &check);
    void offerApplicationUpdate(const UpdateInfo &info);

    ServiceRegistry &m_registry;
    HomeProvider &m_home;
    QPointer<QWidget> m_window;
    QTimer m_timer;
};
