#pragma once

#include "data/UpdateInfo.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>

class AppTheme;
class QPushButton;
class ServiceRegistry;

// The page of "/ydl/about": the product, its version, "Check update" and the links to the
// maker's website (its address is the setting websiteUrl; while it is empty the links are
// shown disabled, saying why).
class AboutPage final : public QWidget
{
    Q_OBJECT
public:
    // The four pages of the maker's website, by their link texts.
    struct WebsiteLink
    {
        QString text;
        QString path;
    };
    static const QList<WebsiteLink> &websiteLinks();
    static QString applicationVersion() { return QStringLiteral(LUMORA_VERSION); }

    // `offerApplicationUpdate` shows the new-version dialog of the home shell.
    AboutPage(ServiceRegistry &registry, AppTheme &theme, std::function<void(const UpdateInfo &)> offerApplicationUpdate,
              QWidget *parent = nullptr);

    // One check: the answer goes to the home state; then the new-version dialog, or "Last
    // version installed", or the tool download screen for what is missing or outdated.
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

    ServiceRegistry &m_registry;
    AppTheme &m_theme;
    std::function<void(const UpdateInfo &)> m_offerApplicationUpdate;
    QPushButton *m_checkUpdate = nullptr;
    QList<QPushButton *> m_links;
};
