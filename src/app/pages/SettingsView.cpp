// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/SettingsView.h"

#include "pages/PageLayout.h"
#include "pages/SponsorBlockCard.h"
#include "pages/SubtitleSettingsBox.h"
#include "pages/TagSettingBox.h"

#include "base/AppTheme.h"
#include "base/Localization.h"
#include "cookies/CookieCheck.h"
#include "cookies/CookieSignIn.h"
#include "data/StorageService.h"
#include "registry/ServiceRegistry.h"
#include "services/FileService.h"
#include "startup/CoreStartup.h"
#include "update/ToolCheck.h"
#include "update/ToolLocator.h"
#include "update/ToolSettings.h"
#include "update/ToolUpdateFlow.h"
#include "util/Detached.h"
#include "widgets/CustomDropDownButton.h"
#include "widgets/InfoBar.h"
#include "widgets/SvgIcon.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QPushButton>
#include <QResizeEvent>

namespace {
QLabel *caption(const QString &text, const VisualTheme &theme, QWidget *parent)
{
    QLabel *label = PageLayout::textLine(text.toUpper(), 12, QFont::Normal, theme.colors.secondaryTextColor, parent);
    label->setObjectName(QStringLiteral("CardCaption"));
    return label;
}

// Why downloads cannot go into `folder`, in the language in force; empty when they can.
QString folderProblemText(const QString &folder)
{
    QString systemReason;
    switch (FileService::folderProblem(folder, &systemReason)) {
    case FileService::FolderProblem::none:
        return {};
    case FileService::FolderProblem::missing:
        return l10n().folderDoesNotExist();
    case FileService::FolderProblem::notAFolder:
        return l10n().notAFolder();
    case FileService::FolderProblem::notWritable:
        return l10n().folderNotWritable().arg(systemReason);
    }
    return {};
}

QPushButton *signInButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAccessibleName(text);
    return button;
}

// Why a sign-in was refused, in the language in force.
QString refusalText(const SignInError &error)
{
    switch (error.kind()) {
    case SignInError::Kind::unknownBrowser:
    case SignInError::Kind::profileNotFound:
        return l10n().profileNotThere();
    case SignInError::Kind::fileUnreadable:
        return l10n().fileCannotBeRead();
    case SignInError::Kind::fileMalformed:
        if (error.problem() && error.problem()->kind == CookieFile::Problem::Kind::badLine)
            return l10n().badCookieLine().arg(error.problem()->line);
        if (error.problem() && error.problem()->kind == CookieFile::Problem::Kind::noCookies)
            return l10n().noCookiesInFile();
        return l10n().notACookiesFile();
    case SignInError::Kind::cannotStore:
        return l10n().cookiesCannotBeKept().arg(QString::fromUtf8(error.what()));
    }
    return {};
}

QString checkText(const CookieCheck::Result &result)
{
    using Outcome = CookieCheck::Outcome;
    switch (result.outcome) {
    case Outcome::works:
        return l10n().cookiesWork();
    case Outcome::signedOut:
        return l10n().cookiesSignedOut();
    case Outcome::notFound:
        return l10n().cookiesNotFound();
    case Outcome::browserLocked:
        return l10n().browserKeepsCookiesLocked().arg(result.browser);
    case Outcome::keyringLocked:
        return l10n().keyringLocked().arg(result.browser);
    case Outcome::unreadableFile:
        return l10n().cookiesFileUnreadable();
    case Outcome::failed:
        return l10n().cookieCheckFailed().arg(result.detail);
    case Outcome::notSet:
        return l10n().chooseCookiesFirst();
    case Outcome::linkNeeded:
        return l10n().giveLinkToCheck().arg(result.detail);
    case Outcome::otherSite:
        return l10n().linkNotForCookies().arg(result.detail);
    }
    return {};
}

QCheckBox *settingBox(const QString &text, bool checked, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setChecked(checked);
    box->setAccessibleName(text);
    return box;
}
} // namespace

SettingsView::SettingsView(ServiceRegistry &registry, AppTheme &theme, QWidget *parent)
    : QWidget(parent), m_registry(registry), m_theme(theme), m_storage(registry.get<StorageService>()),
      m_files(registry.get<FileService>()),
      m_language(AppLocale::resolve(theme.locale())), m_signIn(registry.get<CookieSignIn>())
{
    setObjectName(QStringLiteral("SettingsView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(0);
    column->addWidget(makePathCard());
    column->addSpacing(20);
    m_settingsCard = makeSettingsCard();
    column->addWidget(m_settingsCard);
    column->addSpacing(20);
    column->addWidget(new SubtitleSettingsBox(*m_storage, m_theme.current(), this));
    column->addSpacing(20);
    m_signInCard = makeSignInCard();
    column->addWidget(m_signInCard);
    column->addSpacing(20);
    column->addWidget(new SponsorBlockCard(*m_storage, m_theme.current(), this));
    column->addStretch();
    // The folder in force may have gone since it was chosen (removed, unplugged, read-only).
    const QString problem = folderProblemText(m_files->baseDir());
    showFolder(problem.isEmpty() ? QString() : l10n().downloadsCannotGoHere().arg(problem));
}

QWidget *SettingsView::makePathCard()
{
    const VisualTheme theme = m_theme.current();
    QFrame *frame = PageLayout::card(theme, this);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    column->addWidget(caption(l10n().downloadPath(), theme, frame));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_browse = new QPushButton(SvgIcon::icon(QStringLiteral("assets/svg/ic_folder.svg"), Qt::white, 18),
                               l10n().browse(), frame);
    m_browse->setObjectName(QStringLiteral("AccentButton"));
    m_browse->setAccessibleName(l10n().browse());
    m_browse->setAccessibleDescription(l10n().downloadPath());
    connect(m_browse, &QPushButton::clicked, this, &SettingsView::openFolderPicker);
    row->addWidget(m_browse);
    m_path = new QLabel(frame);
    m_path->setObjectName(QStringLiteral("DownloadPath"));
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_path, 1);
    m_path->installEventFilter(this);
    column->addLayout(row);
    m_folderProblem = new QLabel(frame);
    m_folderProblem->setObjectName(QStringLiteral("FolderProblem"));
    m_folderProblem->setWordWrap(true);
    m_folderProblem->setStyleSheet(QStringLiteral("color: #D13438;"));
    m_folderProblem->hide();
    column->addWidget(m_folderProblem);
    return frame;
}

QWidget *SettingsView::makeSettingsCard()
{
    const VisualTheme theme = m_theme.current();
    QFrame *frame = PageLayout::card(theme, this);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);
    column->addWidget(caption(l10n().setting(), theme, frame));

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
    m_autoUpdateTools = settingBox(l10n().autoUpdateTools(), ToolSettings(*m_storage).autoUpdateTools(), frame);
    groupTwo->addWidget(m_minimizeToTray);
    groupTwo->addWidget(m_autoUpdateTools);
    auto *nightly = new QVBoxLayout;
    nightly->setSpacing(4);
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
    m_groups = new QBoxLayout(QBoxLayout::TopToBottom);
    m_groups->setSpacing(24);
    m_groups->addLayout(groupOne);
    m_groups->addLayout(groupTwo);
    m_groups->setAlignment(groupOne, Qt::AlignTop | Qt::AlignLeft);
    m_groups->setAlignment(groupTwo, Qt::AlignTop | Qt::AlignLeft);
    m_groups->addStretch();
    column->addLayout(m_groups);

    connect(m_showPopup, &QCheckBox::toggled, this, [this](bool on) { m_storage->setIsShowPopup(on); });
    connect(m_useExternalPlayer, &QCheckBox::toggled, this, [this](bool on) { m_storage->setIsUseExternalPlayer(on); });
    // Off: the window no longer looks for newer tools by itself; "Check update" still does.
    connect(m_autoUpdateTools, &QCheckBox::toggled, this,
            [this](bool on) { ToolSettings(*m_storage).setAutoUpdateTools(on); });
    connect(m_ytdlpNightly, &QCheckBox::toggled, this,
            [this](bool on) { runDetached(switchYtdlpChannel(on), QStringLiteral("Changing yt-dlp's channel")); });
    connect(m_minimizeToTray, &QCheckBox::toggled, this, [this](bool on) {
        m_storage->setIsMinimizeToTray(on);
        Q_EMIT trayWanted(on);
    });

    column->addSpacing(12);
    auto *languageRow = new QHBoxLayout;
    languageRow->setSpacing(12);
    auto *label = new QLabel(l10n().language() + QStringLiteral(" :"), frame);
    languageRow->addWidget(label);
    QList<CustomMenuItem> items;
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

QWidget *SettingsView::makeSignInCard()
{
    const VisualTheme theme = m_theme.current();
    QFrame *frame = PageLayout::card(theme, this);
    frame->setAccessibleName(l10n().signIn());
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);
    column->addWidget(caption(l10n().signIn(), theme, frame));
    auto *hint = new QLabel(l10n().signInHint().arg(m_signIn->choice().sites.join(QStringLiteral(", "))), frame);
    hint->setObjectName(QStringLiteral("SignInHint"));
    hint->setWordWrap(true);
    column->addWidget(hint);

    auto *profileRow = new QHBoxLayout;
    profileRow->setSpacing(12);
    auto *profileLabel = new QLabel(l10n().browserProfile() + QStringLiteral(" :"), frame);
    profileRow->addWidget(profileLabel);
    m_profileBox = new QComboBox(frame);
    m_profileBox->setObjectName(QStringLiteral("BrowserProfileBox"));
    m_profileBox->setAccessibleName(l10n().browserProfile());
    m_profileBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_profileBox->setMinimumContentsLength(24);
    profileLabel->setBuddy(m_profileBox);
    profileRow->addWidget(m_profileBox, 1);
    m_useProfile = signInButton(l10n().useThisProfile(), QStringLiteral("UseProfileButton"), frame);
    profileRow->addWidget(m_useProfile);
    column->addLayout(profileRow);

    auto *fileRow = new QHBoxLayout;
    fileRow->setSpacing(12);
    m_importCookies = signInButton(l10n().importCookiesFile(), QStringLiteral("ImportCookiesButton"), frame);
    m_forgetCookies = signInButton(l10n().forgetCookies(), QStringLiteral("ForgetCookiesButton"), frame);
    fileRow->addWidget(m_importCookies);
    fileRow->addWidget(m_forgetCookies);
    fileRow->addStretch();
    column->addLayout(fileRow);

    auto *checkRow = new QHBoxLayout;
    checkRow->setSpacing(12);
    m_checkLink = new QLineEdit(frame);
    m_checkLink->setObjectName(QStringLiteral("CookieCheckLink"));
    m_checkLink->setPlaceholderText(l10n().linkToCheck());
    m_checkLink->setAccessibleName(l10n().linkToCheck());
    m_checkLink->setClearButtonEnabled(true);
    checkRow->addWidget(m_checkLink, 1);
    m_checkCookies = signInButton(l10n().checkCookies(), QStringLiteral("CheckCookiesButton"), frame);
    checkRow->addWidget(m_checkCookies);
    column->addLayout(checkRow);

    m_signInStatus = new QLabel(frame);
    m_signInStatus->setObjectName(QStringLiteral("SignInStatus"));
    m_signInStatus->setWordWrap(true);
    m_signInStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_signInStatus);

    connect(m_useProfile, &QPushButton::clicked, this, &SettingsView::useChosenProfile);
    connect(m_importCookies, &QPushButton::clicked, this, [this] {
        if (m_cookiesDialog) {
            m_cookiesDialog->raise();
            return;
        }
        m_cookiesDialog = new QFileDialog(this, l10n().importCookiesFile(), QDir::homePath(),
                                          QStringLiteral("cookies.txt (*.txt);;* (*)"));
        m_cookiesDialog->setFileMode(QFileDialog::ExistingFile);
        m_cookiesDialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_cookiesDialog, &QFileDialog::fileSelected, this, &SettingsView::importCookiesFile);
        m_cookiesDialog->open();
    });
    connect(m_forgetCookies, &QPushButton::clicked, this, &SettingsView::forgetCookies);
    connect(m_checkCookies, &QPushButton::clicked, this, &SettingsView::checkCookies);
    connect(m_checkLink, &QLineEdit::returnPressed, this, &SettingsView::checkCookies);
    fillProfiles();
    showSignIn();
    return frame;
}

void SettingsView::fillProfiles()
{
    m_profileBox->clear();
    const QList<BrowserProfile> profiles = CookieSignIn::profiles();
    const QString inUse = m_signIn->choice().fromBrowser;
    for (const BrowserProfile &profile : profiles) {
        m_profileBox->addItem(profile.label(), profile.specification());
        m_profileBox->setItemData(m_profileBox->count() - 1, profile.path, Qt::ToolTipRole);
        if (profile.specification() == inUse)
            m_profileBox->setCurrentIndex(m_profileBox->count() - 1);
    }
    if (profiles.isEmpty())
        m_profileBox->addItem(l10n().noBrowserProfileFound());
    m_profileBox->setEnabled(!profiles.isEmpty());
    m_useProfile->setEnabled(!profiles.isEmpty());
}

void SettingsView::showSignIn(const QString &message)
{
    QString text = message;
    if (text.isEmpty()) {
        const CookieChoice choice = m_signIn->choice();
        if (!choice.file.isEmpty()) {
            text = l10n().cookiesOfImportedFile();
        } else if (!choice.fromBrowser.isEmpty()) {
            const int row = m_profileBox->findData(choice.fromBrowser);
            text = l10n().cookiesOfProfile().arg(row >= 0 ? m_profileBox->itemText(row) : choice.fromBrowser);
        } else {
            text = l10n().cookiesNotUsed();
        }
    }
    m_signInStatus->setText(text);
    m_signInStatus->setAccessibleName(text);
    const bool set = m_signIn->choice().isSet();
    m_forgetCookies->setEnabled(set);
    m_checkCookies->setEnabled(set && !m_checkingCookies);
}

void SettingsView::showSignInCard()
{
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(ancestor)) {
            scroll->ensureWidgetVisible(m_signInCard, 0, 0);
            break;
        }
    }
    QWidget *first = m_profileBox->isEnabled() ? static_cast<QWidget *>(m_profileBox) : m_importCookies;
    first->setFocus(Qt::OtherFocusReason);
}

void SettingsView::useChosenProfile()
{
    const QString specification = m_profileBox->currentData().toString();
    if (specification.isEmpty())
        return;
    try {
        m_signIn->useBrowser(specification);
        showSignIn();
    } catch (const SignInError &error) {
        qWarning().noquote() << QStringLiteral("Sign-in: ") + QString::fromUtf8(error.what());
        fillProfiles();
        showSignIn(refusalText(error));
    }
}

void SettingsView::importCookiesFile(const QString &path)
{
    try {
        m_signIn->importFile(path);
        showSignIn();
    } catch (const SignInError &error) {
        qWarning().noquote() << QStringLiteral("Sign-in: ") + QString::fromUtf8(error.what());
        showSignIn(refusalText(error));
    }
}

void SettingsView::forgetCookies()
{
    m_signIn->forget();
    showSignIn();
}

void SettingsView::checkCookies()
{
    if (m_checkingCookies || !m_signIn->choice().isSet())
        return;
    runDetached(runCookieCheck(), QStringLiteral("Check the cookies"));
}

QCoro::Task<void> SettingsView::runCookieCheck()
{
    QPointer<SettingsView> self(this);
    m_checkingCookies = true;
    showSignIn(l10n().checkingCookies());
    const ToolPaths tools = CoreStartup::currentToolPaths(*m_registry.get<ToolLocator>());
    auto checking = CookieCheck::run(tools, m_checkLink->text());
    const CookieCheck::Result result = co_await checking;
    if (!self)
        co_return;
    m_checkingCookies = false;
    showSignIn(checkText(result));
    Q_EMIT cookiesChecked(result.outcome == CookieCheck::Outcome::works);
}

bool SettingsView::groupsSideBySide() const
{
    return m_groups->direction() == QBoxLayout::LeftToRight;
}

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

bool SettingsView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_path && event->type() == QEvent::Resize)
        elidePath();
    return QWidget::eventFilter(watched, event);
}

void SettingsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateGroupDirection();
}

void SettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateGroupDirection();
}

void SettingsView::openFolderPicker()
{
    if (m_folderDialog) {
        m_folderDialog->raise();
        return;
    }
    // The system's picker, without blocking the window.
    m_folderDialog = new QFileDialog(this, l10n().downloadPath(), m_files->baseDir());
    m_folderDialog->setFileMode(QFileDialog::Directory);
    m_folderDialog->setOption(QFileDialog::ShowDirsOnly);
    m_folderDialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_folderDialog, &QFileDialog::fileSelected, this, &SettingsView::applyFolder);
    m_folderDialog->open();
}

void SettingsView::applyFolder(const QString &path)
{
    const QString folder = QDir::cleanPath(QDir(path).absolutePath());
    QString problem;
    try {
        m_files->createDirectory(folder);
        problem = folderProblemText(folder);
    } catch (const std::exception &error) {
        qWarning().noquote() << QString::fromUtf8(error.what());
        problem = l10n().folderCannotBeCreated();
    }
    if (!problem.isEmpty()) {
        showFolder(l10n().cannotUseFolder().arg(folder, problem));
        return;
    }
    m_storage->setPathDonwload(folder);
    showFolder();
}

void SettingsView::showFolder(const QString &message)
{
    m_folder = m_files->baseDir();
    m_path->setToolTip(m_folder);
    m_path->setAccessibleName(m_folder);
    elidePath();
    m_folderProblem->setText(message);
    m_folderProblem->setAccessibleName(message);
    m_folderProblem->setVisible(!message.isEmpty());
}

void SettingsView::elidePath()
{
    // One line, cut with an ellipsis; the whole path is in the tooltip.
    m_path->setText(m_path->fontMetrics().elidedText(m_folder, Qt::ElideRight, qMax(m_path->width(), 80)));
}

void SettingsView::chooseLanguage(const AppLocale &row)
{
    m_language = row;
    m_languageButton->setTitle(row.displayName);
    m_storage->setLocale(row.code());
    // Every text of the application changes at once.
    m_theme.setLocale(row.code());
}

QCoro::Task<void> SettingsView::switchYtdlpChannel(bool nightly)
{
    const YtDlpChannel channel = nightly ? YtDlpChannel::nightly : YtDlpChannel::stable;
    ToolSettings(*m_storage).setYtdlpChannel(channel);
    QPointer<SettingsView> self(this);
    // The window shows its download screen for what the check finds due, as for every check.
    // No shared pointer is held across the wait: the flow ends with the registry.
    ToolUpdateFlow *flow = m_registry.get<ToolUpdateFlow>().get();
    auto checking = flow->check();
    ToolCheck check = co_await checking;
    if (!self)
        co_return;
    if (!check.fromService && check.ytDlpChannel != channel) {
        // That was a check begun before the change (the window's own, or one for an earlier
        // change of the switch), which this one joined.
        auto again = flow->check();
        check = co_await again;
        if (!self)
            co_return;
    }
    const ToolStatus *ytDlp = check.tool(QStringLiteral("yt-dlp"));
    if (ytDlp && ytDlp->checkFailed)
        InfoBar::display(this, l10n().cannotCheckForUpdates(), InfoBar::Severity::error, ytDlp->note);
    else if (!check.toolsDue() && check.error.isEmpty())
        InfoBar::display(this, l10n().lastVersionInstalled(), InfoBar::Severity::success);
    Q_EMIT channelUpdateChecked();
}
