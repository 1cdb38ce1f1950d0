// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/SignInCard.h"

#include "base/Localization.h"
#include "cookies/CookieCheck.h"
#include "cookies/CookieSettings.h"
#include "cookies/CookieSignIn.h"
#include "data/StorageService.h"
#include "pages/PageLayout.h"
#include "startup/CoreStartup.h"
#include "update/ToolLocator.h"
#include "util/Detached.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {
// The object name lets callers and tests find the button, and the accessible name repeats its
// visible text.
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
    // An unknown browser and a missing profile share one message.
    switch (error.kind()) {
    case SignInError::Kind::unknownBrowser:
    case SignInError::Kind::profileNotFound:
        return l10n().profileNotThere();
    case SignInError::Kind::profileUnusable:
        return l10n().profileCannotBeRead();
    case SignInError::Kind::fileUnreadable:
        return l10n().fileCannotBeRead();
    case SignInError::Kind::fileMalformed:
        // A bad line puts its line number into the message. A malformed file with no problem
        // attached, or with another kind of problem, gets the generic "not a cookies file" text.
        if (error.problem() && error.problem()->kind == CookieFile::Problem::Kind::badLine)
            return l10n().badCookieLine().arg(error.problem()->line);
        if (error.problem() && error.problem()->kind == CookieFile::Problem::Kind::noCookies)
            return l10n().noCookiesInFile();
        return l10n().notACookiesFile();
    case SignInError::Kind::cannotStore:
        // The exception's own text is decoded from UTF-8 and shown to the user.
        return l10n().cookiesCannotBeKept().arg(QString::fromUtf8(error.what()));
    }
    // A kind outside the cases above yields an empty string. showSignIn treats an empty string as
    // "no message" and shows the current choice instead.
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
        // The browser name fills the placeholder here and for the keyring case; the detail fills
        // it for the failed, link-needed and other-site cases.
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
    // As with refusalText, an empty result makes showSignIn fall back to describing the choice in
    // use.
    return {};
}
} // namespace

SignInCard::SignInCard(std::shared_ptr<CookieSignIn> signIn, StorageService &storage, ToolLocator &tools,
                       const VisualTheme &theme, QWidget *parent)
    : QWidget(parent), m_signIn(std::move(signIn)), m_storage(storage), m_tools(tools)
{
    setObjectName(QStringLiteral("SignInCard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The widget itself is only a zero-margin wrapper; the visible card is this frame.
    QFrame *frame = PageLayout::card(theme, this);
    frame->setAccessibleName(l10n().signIn());
    outer->addWidget(frame);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);
    column->addWidget(PageLayout::cardCaption(l10n().signIn(), theme, frame));
    m_hint = new QLabel(frame);
    m_hint->setObjectName(QStringLiteral("SignInHint"));
    m_hint->setWordWrap(true);
    column->addWidget(m_hint);

    auto *sitesRow = new QHBoxLayout;
    sitesRow->setSpacing(12);
    auto *sitesLabel = new QLabel(l10n().sitesForCookies() + QStringLiteral(" :"), frame);
    sitesRow->addWidget(sitesLabel);
    m_sites = new QLineEdit(frame);
    m_sites->setObjectName(QStringLiteral("CookieSites"));
    m_sites->setAccessibleName(l10n().sitesForCookies());
    sitesLabel->setBuddy(m_sites);
    sitesRow->addWidget(m_sites, 1);
    column->addLayout(sitesRow);

    auto *profileRow = new QHBoxLayout;
    profileRow->setSpacing(12);
    auto *profileLabel = new QLabel(l10n().browserProfile() + QStringLiteral(" :"), frame);
    profileRow->addWidget(profileLabel);
    m_profileBox = new QComboBox(frame);
    m_profileBox->setObjectName(QStringLiteral("BrowserProfileBox"));
    m_profileBox->setAccessibleName(l10n().browserProfile());
    // Width is based on 24 characters rather than the longest profile label, and stretch 1 lets
    // the box take the rest of the row.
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
    // Mouse selection lets a shown error message be copied.
    m_signInStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_signInStatus);

    connect(m_useProfile, &QPushButton::clicked, this, &SignInCard::useChosenProfile);
    connect(m_importCookies, &QPushButton::clicked, this, &SignInCard::openCookiesPicker);
    connect(m_forgetCookies, &QPushButton::clicked, this, &SignInCard::forgetCookies);
    connect(m_checkCookies, &QPushButton::clicked, this, &SignInCard::checkCookies);
    // Return in the link field starts a check too; checkCookies ignores it while a check runs or
    // nothing is set.
    connect(m_checkLink, &QLineEdit::returnPressed, this, &SignInCard::checkCookies);
    // `editingFinished` fires on Return or on loss of focus; applySites does nothing unless the
    // text was edited.
    connect(m_sites, &QLineEdit::editingFinished, this, &SignInCard::applySites);
    // `lumora cookies …` or another window may change them meanwhile.
    connect(&m_storage, &StorageService::valueChanged, this, [this](const QString &key) {
        if (key == QLatin1String(CookieSettingsKey::cookieSites)) {
            showSites();
        } else if (key == QLatin1String(CookieSettingsKey::cookiesFile) ||
                   key == QLatin1String(CookieSettingsKey::cookiesFromBrowser)) {
            fillProfiles();
            showSignIn();
        }
    });
    // fillProfiles must come before showSignIn, because showSignIn looks up the profile's label in
    // the box.
    fillProfiles();
    showSites();
    showSignIn();
}

// The hint always shows the stored sites. The field is overwritten unless it has focus with
// unsaved edits, so text being typed survives a change made elsewhere. Clearing the modified flag
// keeps a later `editingFinished` from storing the shown text back.
void SignInCard::showSites()
{
    const QString sites = m_signIn->choice().sites.join(QStringLiteral(", "));
    m_hint->setText(l10n().signInHint().arg(sites));
    if (!m_sites->hasFocus() || !m_sites->isModified()) {
        m_sites->setText(sites);
        m_sites->setModified(false);
    }
}

// Entries are split on runs of commas and whitespace, so "youtube.com, example.org" gives two
// entries. The first entry without a host shows a message naming it and stores nothing, and the
// field stays modified so the next `editingFinished` tries again. Duplicate hosts after `hostOf`
// are dropped with their first position kept. An empty field stores an empty list.
void SignInCard::applySites()
{
    if (!m_sites->isModified())
        return;
    QStringList hosts;
    for (const QString &entry : m_sites->text().split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts)) {
        const std::optional<QString> host = CookieSettings::hostOf(entry);
        if (!host) {
            showSignIn(l10n().notASiteName().arg(entry));
            return;
        }
        if (!hosts.contains(*host))
            hosts.append(*host);
    }
    // After storing, the field and status are redrawn, which also replaces any earlier "not a site
    // name" message.
    m_sites->setModified(false);
    CookieSettings(m_storage).setSites(hosts);
    showSites();
    showSignIn();
}

// Only one picker exists at a time: a second click raises it. WA_DeleteOnClose deletes the dialog
// when it closes, and the QPointer then becomes null, so the next click builds a new one. `open()`
// does not block; the chosen path arrives through `fileSelected`.
void SignInCard::openCookiesPicker()
{
    if (m_cookiesDialog) {
        m_cookiesDialog->raise();
        return;
    }
    m_cookiesDialog = new QFileDialog(this, l10n().importCookiesFile(), QDir::homePath(),
                                      QStringLiteral("cookies.txt (*.txt);;* (*)"));
    m_cookiesDialog->setFileMode(QFileDialog::ExistingFile);
    m_cookiesDialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_cookiesDialog, &QFileDialog::fileSelected, this, &SignInCard::importCookiesFile);
    m_cookiesDialog->open();
}

// The list is rebuilt from scratch. Each item's data is its specification and its tooltip is the
// profile's path. The item matching the stored browser choice becomes current; with no match,
// QComboBox leaves its first item current. With no profiles, a single placeholder item without
// data is shown and both the box and the Use button are disabled.
void SignInCard::fillProfiles()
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

// With no message, an imported file takes precedence over a browser profile. The profile is named
// by its label in the box, or by the raw specification when the box has no such item. Forget is
// enabled whenever a choice is set; Check also requires that no check is running.
void SignInCard::showSignIn(const QString &message)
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

void SignInCard::focusFirstControl()
{
    // Falls back to the import button when the profile box is disabled because no profiles were
    // found.
    QWidget *first = m_profileBox->isEnabled() ? static_cast<QWidget *>(m_profileBox) : m_importCookies;
    first->setFocus(Qt::OtherFocusReason);
}

void SignInCard::useChosenProfile()
{
    const QString specification = m_profileBox->currentData().toString();
    // The placeholder item carries no data, so its empty specification does nothing.
    if (specification.isEmpty())
        return;
    try {
        m_signIn->useBrowser(specification);
        showSignIn();
    } catch (const SignInError &error) {
        qWarning().noquote() << QStringLiteral("Sign-in: ") + QString::fromUtf8(error.what());
        // The list is refilled after a refusal so that it shows the profiles present now. The
        // refusal message stays until the next showSignIn without a message.
        fillProfiles();
        showSignIn(refusalText(error));
    }
}

void SignInCard::importCookiesFile(const QString &path)
{
    try {
        m_signIn->importFile(path);
        showSignIn();
    } catch (const SignInError &error) {
        // Refusals are logged untranslated and shown translated. On failure the status shows the
        // refusal instead of the choice.
        qWarning().noquote() << QStringLiteral("Sign-in: ") + QString::fromUtf8(error.what());
        showSignIn(refusalText(error));
    }
}

void SignInCard::forgetCookies()
{
    try {
        m_signIn->forget();
        showSignIn();
    } catch (const SignInError &error) {
        qWarning().noquote() << QStringLiteral("Sign-in: ") + QString::fromUtf8(error.what());
        showSignIn(refusalText(error));
    }
}

void SignInCard::checkCookies()
{
    // Guards against a second concurrent check and against checking with no cookies chosen.
    if (m_checkingCookies || !m_signIn->choice().isSet())
        return;
    runDetached(runCookieCheck(), QStringLiteral("Check the cookies"));
}

// Setting the flag before showSignIn disables Check for the duration of the check. Tool paths are
// resolved and the link is read when the check starts. If the card is destroyed during the wait,
// the coroutine returns without touching members or emitting. `cookiesChecked` is true only for
// the `works` outcome.
QCoro::Task<void> SignInCard::runCookieCheck()
{
    QPointer<SignInCard> self(this);
    m_checkingCookies = true;
    showSignIn(l10n().checkingCookies());
    const ToolPaths tools = CoreStartup::currentToolPaths(m_tools);
    auto checking = CookieCheck::run(tools, m_checkLink->text());
    const CookieCheck::Result result = co_await checking;
    if (!self)
        co_return;
    m_checkingCookies = false;
    showSignIn(checkText(result));
    Q_EMIT cookiesChecked(result.outcome == CookieCheck::Outcome::works);
}
