#include "pages/AboutPage.h"

#include "data/StorageService.h"
#include "frame/AppTheme.h"
#include "frame/HostServices.h"
#include "net/HttpClient.h"
#include "pages/PageLayout.h"
#include "registry/ServiceRegistry.h"
#include "services/FileService.h"
#include "frame/HomeProvider.h"
#include "update/UpdateService.h"
#include "widgets/InfoBar.h"

#include <QDebug>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>


const QList<AboutPage::WebsiteLink> &AboutPage::websiteLinks()
{
    static const QList<WebsiteLink> links{{QStringLiteral("Term of Service"), QStringLiteral("/termService")},
                                          {QStringLiteral("Privacy Policy"), QStringLiteral("/privatePolicy")},
                                          {QStringLiteral("Refund Policy"), QStringLiteral("/refundPolicy")},
                                          {QStringLiteral("Contact Us"), QStringLiteral("/contactUs")}};
    return links;
}

AboutPage::AboutPage(ServiceRegistry &registry, AppTheme &theme,
                     std::function<void(const UpdateInfo &)> offerApplicationUpdate, QWidget *parent)
    : QWidget(parent), m_registry(registry), m_theme(theme), m_offerApplicationUpdate(std::move(offerApplicationUpdate))
{
    qDebug() << "init about page";
    setObjectName(QStringLiteral("AboutPage"));
    setAccessibleName(QStringLiteral("About"));
    // The texts of this page are the same in every language.
    QVBoxLayout *column = PageLayout::scrollingColumn(this, QStringLiteral("About"));
    QWidget *content = column->parentWidget();
    auto *body = new QVBoxLayout;
    body->setContentsMargins(24, 16, 24, 0);
    body->setSpacing(20);
    body->addWidget(makeProductCard());

    m_checkUpdate = new QPushButton(QStringLiteral("Check update"), content);
    m_checkUpdate->setObjectName(QStringLiteral("CheckUpdateButton"));
    m_checkUpdate->setAccessibleName(QStringLiteral("Check update"));
    m_checkUpdate->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px;"
                                                " padding: 8px 18px; } QPushButton:disabled { background: %2; }")
                                     .arg(AppTheme::accentColor().name(), AppTheme::accentColor().lighter(140).name()));
    connect(m_checkUpdate, &QPushButton::clicked, this, [this] { checkUpdate(); });
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(40, 0, 0, 0);
    buttonRow->addWidget(m_checkUpdate);
    buttonRow->addStretch();
    body->addLayout(buttonRow);
    body->addWidget(makeLinksCard());
    column->addLayout(body);
    column->addStretch();
    column->addSpacing(24);
}

QWidget *AboutPage::makeProductCard()
{
    const VisualTheme theme = m_theme.current();
    QFrame *frame = PageLayout::card(theme, this);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    column->addWidget(PageLayout::textLine(QStringLiteral("Lumora Youtube Downloader").toUpper(), 18, QFont::Black,
                           AppTheme::accentColor(), frame));
    column->addWidget(PageLayout::textLine(QStringLiteral("Current version"), 13, QFont::Black, QColor(0x80, 0x80, 0x80), frame));
    column->addWidget(PageLayout::textLine(applicationVersion(), 13, QFont::Medium, theme.colors.textColor, frame));
    column->addWidget(PageLayout::textLine(QStringLiteral("Downloads with yt-dlp and ffmpeg; built with Qt."), 13, QFont::Normal,
                           theme.colors.secondaryTextColor, frame));
    return frame;
}

QUrl AboutPage::linkTarget(const QString &path) const
{
    const QString website =
        m_registry.get<StorageService>()->text(SettingsKey::websiteUrl, QString()).trimmed();
    const QUrl base(website);
    const QString scheme = base.scheme().toLower();
    if (website.isEmpty() || !base.isValid() || base.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return {};
    QString address = website;
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return QUrl(address + path);
}

QWidget *AboutPage::makeLinksCard()
{
    const VisualTheme theme = m_theme.current();
    QFrame *frame = PageLayout::card(theme, this);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(20);
    const QString website = m_registry.get<StorageService>()->text(SettingsKey::websiteUrl, QString()).trimmed();
    for (const WebsiteLink &link : websiteLinks()) {
        auto *button = new QPushButton(link.text, frame);
        button->setObjectName(QStringLiteral("WebsiteLink"));
        button->setAccessibleName(link.text);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { color: #0A66D8; background: transparent; border: none;"
                                             " padding: 0; font-size: 13px; font-weight: 500; text-decoration: underline;"
                                             " text-align: left; } QPushButton:disabled { color: %1; }")
                                  .arg(theme.colors.secondaryTextColor.name()));
        const QUrl target = linkTarget(link.path);
        if (target.isEmpty()) {
            button->setEnabled(false);
            button->setToolTip(website.isEmpty()
                                   ? QStringLiteral("The maker's website is not set (setting websiteUrl).")
                                   : QStringLiteral("The setting websiteUrl is not a web address: ") + website);
        } else {
            button->setToolTip(target.toString());
            connect(button, &QPushButton::clicked, this, [this, target] {
                // A link the system cannot open does nothing.
                const HostServices unhosted;
                (m_registry.contains<HostServices>() ? *m_registry.get<HostServices>() : unhosted).openLink(target);
            });
        }
        button->setAccessibleDescription(button->toolTip());
        column->addWidget(button, 0, Qt::AlignLeft);
        m_links.append(button);
    }
    return frame;
}

void AboutPage::showProblem(const QString &message)
{
    InfoBar::display(this, QStringLiteral("Cannot check for updates"), InfoBar::Severity::error, message);
}

QCoro::Task<void> AboutPage::checkUpdate()
{
    QPointer<AboutPage> self(this);
    // One check at a time.
    m_checkUpdate->setEnabled(false);
    UpdateService service(*m_registry.get<HttpClient>(), *m_registry.get<StorageService>());
    std::optional<UpdateInfo> answer;
    QString failure;
    if (!service.isConfigured())
        failure = QStringLiteral("No update service is set (setting updateServiceUrl).");
    try {
        if (failure.isEmpty()) {
            auto checking = service.checkVersion();
            answer = co_await checking;
            if (!answer)
                failure = QStringLiteral("The update service gave no usable answer.");
        }
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    m_checkUpdate->setEnabled(true);
    auto home = m_registry.get<HomeProvider>();
    home->setUpdateInfo(answer);
    if (!answer) {
        showProblem(failure);
        Q_EMIT checkFinished();
        co_return;
    }
    auto files = m_registry.get<FileService>();
    const UpdateDecision decision =
        decideUpdate(answer, QFile::exists(files->ytDlpMacos()), QFile::exists(files->ffmpegPathMacos()));
    if (decision.applicationUpdate) {
        // At the end of this frame: the home shell's new-version dialog.
        QTimer::singleShot(0, this, [this, info = *answer] {
            if (m_offerApplicationUpdate)
                m_offerApplicationUpdate(info);
        });
    } else if (!decision.toolsNeeded) {
        InfoBar::display(this, QStringLiteral("Last version installed"), InfoBar::Severity::success);
    } else {
        // Only what is missing or outdated is marked; the home shell shows the download screen.
        home->setUpdateInfo(decision.info);
        home->setNeedUpdate(true);
    }
    Q_EMIT checkFinished();
}
