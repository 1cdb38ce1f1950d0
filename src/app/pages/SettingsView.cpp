// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/SettingsView.h"

#include "base/AppTheme.h"
#include "base/Localization.h"
#include "cookies/CookieSignIn.h"
#include "data/StorageService.h"
#include "pages/DownloadFolderCard.h"
#include "pages/PageLayout.h"
#include "pages/SettingsParts.h"
#include "pages/SignInCard.h"
#include "pages/SponsorBlockCard.h"
#include "pages/SubtitleSettingsBox.h"
#include "pages/TagSettingBox.h"
#include "services/FileService.h"
#include "update/ToolCheck.h"
#include "update/ToolLocator.h"
#include "update/ToolSettings.h"
#include "update/ToolUpdateFlow.h"
#include "util/Detached.h"
#include "widgets/CustomDropDownButton.h"
#include "widgets/InfoBar.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>

namespace {
// The initial state is set before any `toggled` connection exists (they are made later in
// makeSettingsCard), so this does not write anything to storage.
QCheckBox *settingBox(const QString &text, bool checked, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setChecked(checked);
    box->setAccessibleName(text);
    return box;
}
} // namespace

// Colours are taken once from `m_theme.current()` and handed to each card. The language is
// resolved from the theme's locale so the drop-down starts on the language in force.
// `parts.storage` must be non-null, since it is dereferenced at once.
SettingsView::SettingsView(const SettingsParts &parts, AppTheme &theme, QWidget *parent)
    : QWidget(parent), m_theme(theme), m_storage(parts.storage), m_toolUpdates(parts.toolUpdates),
      m_language(AppLocale::resolve(theme.locale()))
{
    setObjectName(QStringLiteral("SettingsView"));
    const VisualTheme colors = m_theme.current();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(0);
    m_folderCard = new DownloadFolderCard(*m_storage, parts.files, colors, this);
    column->addWidget(m_folderCard);
    column->addSpacing(20);
    // Runs after the member initializers, because it reads `m_storage` and `m_language`.
    m_settingsCard = makeSettingsCard();
    column->addWidget(m_settingsCard);
    column->addSpacing(20);
    column->addWidget(new SubtitleSettingsBox(*m_storage, colors, this));
    column->addSpacing(20);
    m_signInCard = new SignInCard(parts.signIn, *m_storage, parts.tools, colors, this);
    column->addWidget(m_signInCard);
    column->addSpacing(20);
    column->addWidget(new SponsorBlockCard(*m_storage, colors, this));
    // The stretch keeps the cards at the top when the column is taller than they are.
    column->addStretch();
}

// Walks up the parents to the first QScrollArea, which is the one built by
// `PageLayout::scrollingColumn` when the view sits in SettingsPage. Zero margins bring the card's
// edge right to the viewport's edge. With no scroll area among the ancestors, only the focus
// moves.
void SettingsView::showSignInCard()
{
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(ancestor)) {
            scroll->ensureWidgetVisible(m_signInCard, 0, 0);
            break;
        }
    }
    m_signInCard->focusFirstControl();
}

QWidget *SettingsView::makeSettingsCard()
{
    const VisualTheme theme = m_theme.current();
    QFrame *frame = PageLayout::card(theme, this);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);
    column->addWidget(PageLayout::cardCaption(l10n().setting(), theme, frame));

    // The first group holds popup, external player and tags. The second group holds tray,
    // automatic tool updates and the nightly switch with its explanation.
    auto *groupOne = new QVBoxLayout;
    groupOne->setSpacing(20);
    m_showPopup = settingBox(l10n().showPopup(), m_storage->isShowPopup(), frame);
    m_useExternalPlayer = settingBox(l10n().useExternalPlayer(), m_storage->isUseExternalPlayer(), frame);
    groupOne->addWidget(m_showPopup);
    groupOne->addWidget(m_useExternalPlayer);
    groupOne->addWidget(new TagSettingBox(*m_storage, frame));
    auto *groupTwo = new QVBoxLayout;
    groupTwo->setSpacing(20);
    m_minimizeToTray = settingBox(l10n().minimizeToTrayOnClose(), m_storage->isMinimizeToTray(), frame);
    // ToolSettings is built as a temporary over the storage each time it is read or written.
    m_autoUpdateTools = settingBox(l10n().autoUpdateTools(), ToolSettings(*m_storage).autoUpdateTools(), frame);
    groupTwo->addWidget(m_minimizeToTray);
    groupTwo->addWidget(m_autoUpdateTools);
    auto *nightly = new QVBoxLayout;
    nightly->setSpacing(4);
    // Checked only when the stored channel is nightly; any other channel shows it unchecked.
    m_ytdlpNightly = settingBox(l10n().useYtdlpNightly(),
                                ToolSettings(*m_storage).ytdlpChannel() == YtDlpChannel::nightly, frame);
    m_ytdlpNightly->setObjectName(QStringLiteral("YtdlpNightly"));
    m_ytdlpNightly->setAccessibleDescription(l10n().ytdlpNightlyExplanation());
    m_ytdlpNightlyExplanation = PageLayout::textLine(l10n().ytdlpNightlyExplanation(), 12, QFont::Normal,
                                                     theme.colors.secondaryTextColor, frame);
    m_ytdlpNightlyExplanation->setObjectName(QStringLiteral("YtdlpNightlyExplanation"));
    m_ytdlpNightlyExplanation->setWordWrap(true);
    // A wrapped label in a left-aligned column gets the height of its one-line guess; with a
    // fixed width its true height is known and every line of it shows, in any language.
    const int explanationWidth = 360;
    m_ytdlpNightlyExplanation->setFixedWidth(explanationWidth);
    m_ytdlpNightlyExplanation->setMinimumHeight(m_ytdlpNightlyExplanation->heightForWidth(explanationWidth));
    nightly->addWidget(m_ytdlpNightly);
    nightly->addWidget(m_ytdlpNightlyExplanation);
    groupTwo->addLayout(nightly);
    // Starts vertical; updateGroupDirection turns it horizontal once the window is wide enough.
    m_groups = new QBoxLayout(QBoxLayout::TopToBottom);
    m_groups->setSpacing(24);
    m_groups->addLayout(groupOne);
    m_groups->addLayout(groupTwo);
    // Top-left alignment keeps each group at its natural width. The stretch after them takes the
    // leftover room, so in the horizontal direction the groups do not spread across the card.
    m_groups->setAlignment(groupOne, Qt::AlignTop | Qt::AlignLeft);
    m_groups->setAlignment(groupTwo, Qt::AlignTop | Qt::AlignLeft);
    m_groups->addStretch();
    column->addLayout(m_groups);

    // `toggled` fires for clicks and for programmatic changes alike. The storage handler below
    // blocks these signals so that showing a stored value does not write it back.
    connect(m_showPopup, &QCheckBox::toggled, this, [this](bool on) { m_storage->setIsShowPopup(on); });
    connect(m_useExternalPlayer, &QCheckBox::toggled, this, [this](bool on) { m_storage->setIsUseExternalPlayer(on); });
    // Off: the window no longer looks for newer tools by itself; "Check update" still does.
    connect(m_autoUpdateTools, &QCheckBox::toggled, this,
            [this](bool on) { ToolSettings(*m_storage).setAutoUpdateTools(on); });
    // The switch's coroutine is started detached. It stores the new channel before it checks, so
    // the check already sees the new channel.
    connect(m_ytdlpNightly, &QCheckBox::toggled, this,
            [this](bool on) { runDetached(switchYtdlpChannel(on), QStringLiteral("Changing yt-dlp's channel")); });
    connect(m_minimizeToTray, &QCheckBox::toggled, this, [this](bool on) {
        m_storage->setIsMinimizeToTray(on);
        Q_EMIT trayWanted(on);
    });
    // What another program (`lumora tools update --channel nightly`) changes shows here too,
    // without starting what a click would.
    connect(m_storage.get(), &StorageService::valueChanged, this, [this](const QString &key) {
        // QSignalBlocker silences the box only for this scope and restores its previous blocking
        // state afterwards.
        const auto show = [](QCheckBox *box, bool on) {
            const QSignalBlocker quiet(box);
            box->setChecked(on);
        };
        // Keys not listed here are ignored by this handler.
        if (key == QLatin1String(ToolSettingsKey::ytdlpChannel))
            show(m_ytdlpNightly, ToolSettings(*m_storage).ytdlpChannel() == YtDlpChannel::nightly);
        else if (key == QLatin1String(ToolSettingsKey::autoUpdateTools))
            show(m_autoUpdateTools, ToolSettings(*m_storage).autoUpdateTools());
        else if (key == QLatin1String(SettingsKey::isShowPopup))
            show(m_showPopup, m_storage->isShowPopup());
        else if (key == QLatin1String(SettingsKey::isUseExternalPlayer))
            show(m_useExternalPlayer, m_storage->isUseExternalPlayer());
    });

    column->addSpacing(12);
    auto *languageRow = new QHBoxLayout;
    languageRow->setSpacing(12);
    auto *label = new QLabel(l10n().language() + QStringLiteral(" :"), frame);
    languageRow->addWidget(label);
    QList<CustomMenuItem> items;
    // One menu entry per supported locale. Each lambda captures its row by value, so it stays
    // valid after the loop, and it captures `this`, which owns the button and hence the menu.
    for (const AppLocale &row : AppLocale::supportedLocales())
        items.append(CustomMenuItem{row.displayName, [this, row] { chooseLanguage(row); }});
    m_languageButton = new CustomDropDownButton(m_language.displayName, items, frame);
    m_languageButton->setObjectName(QStringLiteral("LanguageButton"));
    m_languageButton->setAccessibleName(l10n().language());
    m_languageButton->setBorderColor(theme.colors.secondaryTextColor);
    label->setBuddy(m_languageButton);
    languageRow->addWidget(m_languageButton);
    languageRow->addStretch();
    column->addLayout(languageRow);
    return frame;
}

bool SettingsView::groupsSideBySide() const
{
    return m_groups->direction() == QBoxLayout::LeftToRight;
}

// The decision follows the top-level window's width, not this view's. For example, a 1200 px
// window gives LeftToRight with 120 px between the groups, and a 900 px window gives TopToBottom
// with 24 px. An unchanged direction returns early, so ordinary resizes do no relayout.
void SettingsView::updateGroupDirection()
{
    const bool wide = window()->width() >= sideBySideWidth;
    const auto direction = wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_groups->direction() == direction)
        return;
    m_groups->setDirection(direction);
    m_groups->setSpacing(wide ? 120 : 24);
    // The card's height follows at once (its layout keeps the old size until told).
    m_settingsCard->layout()->invalidate();
    m_settingsCard->updateGeometry();
}

void SettingsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateGroupDirection();
}

// Also checked on show, so the first display and any window resize while the page was hidden get
// the right direction.
void SettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateGroupDirection();
}

// The order is member, button title, storage, then theme. The theme's `setLocale` is what
// retranslates the application.
void SettingsView::chooseLanguage(const AppLocale &row)
{
    m_language = row;
    m_languageButton->setTitle(row.displayName);
    m_storage->setLocale(row.code());
    // Every text of the application changes at once.
    m_theme.setLocale(row.code());
}

// `self` detects the view being destroyed during either wait. After that, no member may be
// touched.
QCoro::Task<void> SettingsView::switchYtdlpChannel(bool nightly)
{
    const YtDlpChannel channel = nightly ? YtDlpChannel::nightly : YtDlpChannel::stable;
    ToolSettings(*m_storage).setYtdlpChannel(channel);
    QPointer<SettingsView> self(this);
    // The window shows its download screen for what the check finds due, as for every check.
    // No shared pointer is held across the wait: the flow ends with the application's services.
    ToolUpdateFlow *flow = &m_toolUpdates;
    // The task is held in a local before it is awaited.
    auto checking = flow->check();
    ToolCheck check = co_await checking;
    if (!self)
        co_return;
    // A result that did not come from the service, but carries another channel than the one just
    // stored, triggers exactly one more check. For example, switching to nightly while a stable
    // check runs joins that check, gets stable back, and checks again.
    if (!check.fromService && check.ytDlpChannel != channel) {
        // That was a check begun before the change (the window's own, or one for an earlier
        // change of the switch), which this one joined.
        auto again = flow->check();
        check = co_await again;
        if (!self)
            co_return;
    }
    // `tool` may return null when the result has no entry for yt-dlp; that case falls through to
    // the success test.
    const ToolStatus *ytDlp = check.tool(QStringLiteral("yt-dlp"));
    // A failed yt-dlp check shows an error bar with its note. Success shows only when nothing is
    // due and there is no general error. Any other outcome shows no bar here.
    if (ytDlp && ytDlp->checkFailed)
        InfoBar::display(this, l10n().cannotCheckForUpdates(), InfoBar::Severity::error, ytDlp->note);
    else if (!check.toolsDue() && check.error.isEmpty())
        InfoBar::display(this, l10n().lastVersionInstalled(), InfoBar::Severity::success);
    // Emitted on every path that reaches this point, but never after the view has been destroyed.
    Q_EMIT channelUpdateChecked();
}
