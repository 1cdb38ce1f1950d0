// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/UpdatePrompt.h"

#include "base/HomeProvider.h"
#include "base/Localization.h"
#include "registry/ServiceRegistry.h"
#include "update/ToolCheck.h"
#include "update/ToolUpdateFlow.h"
#include "util/Detached.h"
#include "util/TextUtils.h"
#include "window/AfterFirstFrame.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

UpdatePrompt::UpdatePrompt(ServiceRegistry &registry, HomeProvider &home, QWidget *window, QObject *parent)
    : QObject(parent), m_registry(registry), m_home(home), m_window(window)
{
    connect(m_registry.get<ToolUpdateFlow>().get(), &ToolUpdateFlow::checked, this, &UpdatePrompt::onToolCheck);
    m_timer.setInterval(versionCheckIntervalMs);
    connect(&m_timer, &QTimer::timeout, this,
            [this] { runDetached(runVersionCheck(), QStringLiteral("Version check")); });
    m_timer.start();
    // One check once the window is on the screen: it starts the tools' processes.
    AfterFirstFrame::run(m_window, [self = QPointer<UpdatePrompt>(this)] {
        if (self)
            runDetached(self->runVersionCheck(), QStringLiteral("Version check"));
    });
}

QCoro::Task<void> UpdatePrompt::runVersionCheck()
{
    // The flow announces what it found; onToolCheck reacts, also to checks asked for elsewhere.
    // No shared pointer is held across the wait: the flow ends with the registry.
    ToolUpdateFlow *flow = m_registry.get<ToolUpdateFlow>().get();
    auto checking = flow->checkIfDue();
    co_await checking;
}

void UpdatePrompt::onToolCheck(const ToolCheck &check)
{
    if (check.fromService)
        m_home.setUpdateInfo(check.answer);
    if (check.applicationUpdate) {
        QTimer::singleShot(0, this, [this, info = *check.answer] { offerApplicationUpdate(info); });
        return;
    }
    // A failed check stays silent here (the flow logs it) and is tried again later.
    if (check.toolsDue())
        m_home.setNeedUpdate(true);
}

void UpdatePrompt::offerApplicationUpdate(const UpdateInfo &info)
{
    Q_EMIT applicationUpdateOffered(info);
    auto *dialog = new QMessageBox(QMessageBox::NoIcon, uppercaseFirst(l10n().update()), info.releaseNotes,
                                   QMessageBox::NoButton, m_window);
    dialog->setObjectName(QStringLiteral("ApplicationUpdate"));
    QPushButton *update = dialog->addButton(l10n().update(), QMessageBox::AcceptRole);
    update->setObjectName(QStringLiteral("AccentButton"));
    dialog->addButton(l10n().cancel(), QMessageBox::RejectRole);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QUrl link(info.downloadUrl);
    connect(dialog, &QMessageBox::buttonClicked, this, [this, update, link](QAbstractButton *button) {
        if (button == update) {
            // Only a web link is handed to the browser; otherwise the button does nothing.
            const QString scheme = link.scheme().toLower();
            if (!link.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) ||
                !QDesktopServices::openUrl(link))
                return;
        }
        Q_EMIT exitWanted();
    });
    dialog->open();
}
