// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/AboutPage.h"

#include "base/AppTheme.h"
#include "base/HostServices.h"
#include "base/Localization.h"
#include "pages/PageLayout.h"
#include "update/ToolCheck.h"
#include "update/ToolUpdateFlow.h"
#include "util/Detached.h"
#include "widgets/InfoBar.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>


// The list is built once, on the first call. linkTarget appends each path to the website address,
// and makeLinksCard looks up each text key when it builds the card.
const QList<AboutPage::WebsiteLink> &AboutPage::websiteLinks()
{
    static const QList<WebsiteLink> links{{QStringLiteral("termOfService"), QStringLiteral("/termService")},
                                          {QStringLiteral("privacyPolicy"), QStringLiteral("/privatePolicy")},
                                          {QStringLiteral("refundPolicy"), QStringLiteral("/refundPolicy")},
                                          {QStringLiteral("contactUs"), QStringLiteral("/contactUs")}};
    return links;
}

AboutPage::AboutPage(ToolUpdateFlow &tools, std::shared_ptr<const HostServices> host, QString website, AppTheme &theme,
                     QWidget *parent)
    : QWidget(parent), m_tools(tools), m_host(std::move(host)), m_website(website.trimmed()), m_theme(theme)
{
    setObjectName(QStringLiteral("AboutPage"));
    setAccessibleName(l10n().about());
    QVBoxLayout *column = PageLayout::scrollingColumn(this, l10n().about());
    // The column's parent widget is the scrolled content, so the button is created under that
    // widget.
    QWidget *content = column->parentWidget();
    auto *body = new QVBoxLayout;
    body->setContentsMargins(24, 16, 24, 0);
    body->setSpacing(20);
    body->addWidget(makeProductCard());

    m_checkUpdate = new QPushButton(l10n().checkUpdate(), content);
    m_checkUpdate->setObjectName(QStringLiteral("CheckUpdateButton"));
    m_checkUpdate->setAccessibleName(l10n().checkUpdate());
    // The lighter disabled background is what shows while a check runs, because checkUpdate
    // disables the button until the answer comes.
    m_checkUpdate->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px;"
                                                " padding: 8px 18px; } QPushButton:disabled { background: %2; }")
                                     .arg(AppTheme::accentColor().name(), AppTheme::accentColor().lighter(140).name()));
    connect(m_checkUpdate, &QPushButton::clicked, this,
            [this] { runDetached(checkUpdate(), QStringLiteral("Check update")); });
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
    // This caption is a fixed grey in every theme; the lines below it take their colours from the
    // theme in force.
    column->addWidget(PageLayout::textLine(l10n().currentVersion(), 13, QFont::Black, QColor(0x80, 0x80, 0x80), frame));
    column->addWidget(PageLayout::textLine(applicationVersion(), 13, QFont::Medium, theme.colors.textColor, frame));
    column->addWidget(PageLayout::textLine(l10n().aboutTools(), 13, QFont::Normal,
                           theme.colors.secondaryTextColor, frame));
    return frame;
}

// Only an http or https address with a host gives a target. A value without a scheme, such as a
// bare host name, parses as a path with no host and yields an empty QUrl.
QUrl AboutPage::linkTarget(const QString &path) const
{
    const QUrl base(m_website);
    const QString scheme = base.scheme().toLower();
    if (m_website.isEmpty() || !base.isValid() || base.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return {};
    QString address = m_website;
    // Trailing slashes are dropped because every path starts with its own, so a website ending in
    // "//" with "/contactUs" gives the address plus a single "/contactUs".
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return QUrl(address + path);
}

QWidget *AboutPage::makeLinksCard()
{
    // The theme is read once, when the card is built; the colours set below do not follow a later
    // theme change.
    const VisualTheme theme = m_theme.current();
    QFrame *frame = PageLayout::card(theme, this);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(20);
    for (const WebsiteLink &link : websiteLinks()) {
        const QString text = l10n().text(link.textKey);
        auto *button = new QPushButton(text, frame);
        button->setObjectName(QStringLiteral("WebsiteLink"));
        button->setAccessibleName(text);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { color: #0A66D8; background: transparent; border: none;"
                                             " padding: 0; font-size: 13px; font-weight: 500; text-decoration: underline;"
                                             " text-align: left; } QPushButton:disabled { color: %1; }")
                                  .arg(theme.colors.secondaryTextColor.name()));
        const QUrl target = linkTarget(link.path);
        // A disabled link's tooltip says why it is disabled. An empty setting and a value that is
        // not a web address get different texts, and the second shows the value.
        if (target.isEmpty()) {
            button->setEnabled(false);
            button->setToolTip(m_website.isEmpty()
                                   ? l10n().websiteNotSet()
                                   : l10n().websiteNotAnAddress().arg(m_website));
        } else {
            button->setToolTip(target.toString());
            // A link the system cannot open does nothing.
            connect(button, &QPushButton::clicked, this, [this, target] { m_host->openLink(target); });
        }
        // The description mirrors the tooltip in both branches, so screen readers hear either the
        // address or the reason.
        button->setAccessibleDescription(button->toolTip());
        column->addWidget(button, 0, Qt::AlignLeft);
        // m_links keeps the order of websiteLinks().
        m_links.append(button);
    }
    return frame;
}

// The error from the check goes in as the bar's detail, under the fixed "cannot check" title.
void AboutPage::showProblem(const QString &message)
{
    InfoBar::display(this, l10n().cannotCheckForUpdates(), InfoBar::Severity::error, message);
}

QCoro::Task<void> AboutPage::checkUpdate()
{
    // The page may be deleted while the check is awaited. The guard lets the code after co_await
    // stop instead of touching a destroyed page.
    QPointer<AboutPage> self(this);
    // One check at a time; a check already running (the window's own) answers this one too.
    m_checkUpdate->setEnabled(false);
    auto checking = m_tools.check();
    const ToolCheck check = co_await checking;
    if (!self)
        co_return;
    // The button is enabled again only if the page still exists; the early co_return above skips
    // it.
    m_checkUpdate->setEnabled(true);
    // The home shell has acted on the answer already, as on every check: it keeps the answer,
    // offers a new application or shows the download screen for what is marked. What is left
    // here is to say when there is nothing to do, or why the check did not work.
    if (!check.applicationUpdate && !check.toolsDue()) {
        if (!check.error.isEmpty()) {
            showProblem(check.error);
        } else {
            // Without an update service nothing fetches ffmpeg: a missing one is not "the last version".
            QStringList missing;
            // When the answer came from the update service, nothing is listed. Otherwise every
            // tool without a path except Deno is listed, as "name" or as "name: note" when it has
            // a note.
            for (const ToolStatus &tool : check.tools)
                if (!check.fromService && tool.path.isEmpty() && tool.name != QLatin1String("Deno"))
                    missing.append(tool.note.isEmpty() ? tool.name : tool.name + QStringLiteral(": ") + tool.note);
            if (missing.isEmpty())
                InfoBar::display(this, l10n().lastVersionInstalled(), InfoBar::Severity::success);
            else
                InfoBar::display(this, l10n().toolNotFound(), InfoBar::Severity::warning,
                                 missing.join(QLatin1Char('\n')));
        }
    }
    // This is reached on every outcome except a page destroyed during the await, which returns
    // before it.
    Q_EMIT checkFinished();
}
