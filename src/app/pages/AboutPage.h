// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LumoraVersion.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QUrl>
#include <QWidget>
#include <memory>

class AppTheme;
class HostServices;
class QPushButton;
class ToolUpdateFlow;

// The page of "/ydl/about": the product, its version, "Check update" and the links to the
// maker's website (its address is the setting websiteUrl; while it is empty the links are
// shown disabled, saying why).
class AboutPage final : public QWidget
{
    Q_OBJECT
public:
    // The four pages of the maker's website, by the keys of their link texts.
    struct WebsiteLink
    {
        QString textKey;
        QString path;
    };
    static const QList<WebsiteLink> &websiteLinks();
    static QString applicationVersion() { return QStringLiteral(LUMORA_VERSION); }

    // `website` is the setting websiteUrl; `host` opens the links (one without a runner
    // opens none).
    AboutPage(ToolUpdateFlow &tools, std::shared_ptr<const HostServices> host, QString website, AppTheme &theme,
              QWidget *parent = nullptr);

    // One check through the shared tool update flow. The home shell acts on its answer (the
    // new-version dialog, the tool download screen for what is missing or outdated); the page
    // says "Last version installed" when nothing is to be done, or why the check failed.
    QCoro::Task<void> checkUpdate();

    QPushButton *checkUpdateButton() const { return m_checkUpdate; }
    QList<QPushButton *> linkButtons() const { return m_links; }
    // The address a link opens; empty while the website is not set or not a web address.
    QUrl linkTarget(const QString &path) const;

Q_SIGNALS:
    // A check ended (whatever its outcome); for tests and the screenshot tool.
    void checkFinished();

private:
    QWidget *makeProductCard();
    QWidget *makeLinksCard();
    void showProblem(const QString &message);

    ToolUpdateFlow &m_tools;
    std::shared_ptr<const HostServices> m_host;
    QString m_website;
    AppTheme &m_theme;
    QPushButton *m_checkUpdate = nullptr;
    QList<QPushButton *> m_links;
};
