// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/AppLocale.h"

#include <QCoro/QCoroTask>
#include <QFileDialog>
#include <QPointer>
#include <QWidget>
#include <memory>

class AppTheme;
class CookieSignIn;
class CustomDropDownButton;
class FileService;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ServiceRegistry;
class StorageService;

// The settings: the download folder, the switches (tools updated automatically among them), the
// language, and the sign-in card (the cookies yt-dlp signs in with). Every change is written at once and takes effect at once; there is no save or
// cancel.
class SettingsView final : public QWidget
{
    Q_OBJECT
public:
    // From this window width on, the two groups of switches stand side by side.
    static constexpr int sideBySideWidth = 1100;

    SettingsView(ServiceRegistry &registry, AppTheme &theme, QWidget *parent = nullptr);

    // The user picked a folder: created when missing; it takes effect only when downloads can
    // go there, otherwise the page says why and the folder in force stays.
    void applyFolder(const QString &path);
    // The language row chosen in the drop-down.
    void chooseLanguage(const AppLocale &row);
    // Scrolls to the sign-in card and puts the focus in it (a download refused for want of
    // an account leads here).
    void showSignInCard();
    // Sign-in: the profile chosen in the list, a cookies.txt picked, Forget, Check.
    void useChosenProfile();
    void importCookiesFile(const QString &path);
    void forgetCookies();
    void checkCookies();

    const AppLocale &language() const { return m_language; }
    bool groupsSideBySide() const;
    QPushButton *browseButton() const { return m_browse; }
    QLabel *pathLabel() const { return m_path; }
    QLabel *folderProblemLabel() const { return m_folderProblem; }
    QCheckBox *showPopupBox() const { return m_showPopup; }
    QCheckBox *useExternalPlayerBox() const { return m_useExternalPlayer; }
    QCheckBox *minimizeToTrayBox() const { return m_minimizeToTray; }
    QCheckBox *autoUpdateToolsBox() const { return m_autoUpdateTools; }
    QCheckBox *ytdlpNightlyBox() const { return m_ytdlpNightly; }
    QLabel *ytdlpNightlyExplanation() const { return m_ytdlpNightlyExplanation; }
    CustomDropDownButton *languageButton() const { return m_languageButton; }
    QFileDialog *folderDialog() const { return m_folderDialog; }
    QWidget *signInCard() const { return m_signInCard; }
    QComboBox *profileBox() const { return m_profileBox; }
    QPushButton *useProfileButton() const { return m_useProfile; }
    QPushButton *importCookiesButton() const { return m_importCookies; }
    QPushButton *forgetCookiesButton() const { return m_forgetCookies; }
    QPushButton *checkCookiesButton() const { return m_checkCookies; }
    QLineEdit *checkLinkField() const { return m_checkLink; }
    QLabel *signInStatusLabel() const { return m_signInStatus; }
    QFileDialog *cookiesDialog() const { return m_cookiesDialog; }
    bool isCheckingCookies() const { return m_checkingCookies; }
    QString shownFolder() const { return m_folder; }

Q_SIGNALS:
    // The update that a change of yt-dlp's channel started has been checked; when something
    // was due, the window's download screen is fetching it.
    void channelUpdateChecked();
    // A check of the cookies has ended and its result is shown; `work`: they sign in.
    void cookiesChecked(bool work);
    // "Minimize To Tray On Close" changed: the tray icon comes and goes with it, at once.
    void trayWanted(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makePathCard();
    QWidget *makeSettingsCard();
    QWidget *makeSignInCard();
    void fillProfiles();
    // What is in use, or `message` when an action has just said something.
    void showSignIn(const QString &message = {});
    QCoro::Task<void> runCookieCheck();
    void openFolderPicker();
    // The folder in force, and what is wrong (empty: nothing).
    void showFolder(const QString &message = {});
    void elidePath();
    void updateGroupDirection();
    // Stores yt-dlp's channel and starts the update to its newest release.
    QCoro::Task<void> switchYtdlpChannel(bool nightly);

    ServiceRegistry &m_registry;
    AppTheme &m_theme;
    std::shared_ptr<StorageService> m_storage;
    std::shared_ptr<FileService> m_files;
    AppLocale m_language;
    QString m_folder;

    QWidget *m_settingsCard = nullptr;
    QPushButton *m_browse = nullptr;
    QLabel *m_path = nullptr;
    QLabel *m_folderProblem = nullptr;
    QCheckBox *m_showPopup = nullptr;
    QCheckBox *m_useExternalPlayer = nullptr;
    QCheckBox *m_minimizeToTray = nullptr;
    QCheckBox *m_autoUpdateTools = nullptr;
    QCheckBox *m_ytdlpNightly = nullptr;
    QLabel *m_ytdlpNightlyExplanation = nullptr;
    QBoxLayout *m_groups = nullptr;
    CustomDropDownButton *m_languageButton = nullptr;
    QPointer<QFileDialog> m_folderDialog;

    std::shared_ptr<CookieSignIn> m_signIn;
    QWidget *m_signInCard = nullptr;
    QComboBox *m_profileBox = nullptr;
    QPushButton *m_useProfile = nullptr;
    QPushButton *m_importCookies = nullptr;
    QPushButton *m_forgetCookies = nullptr;
    QPushButton *m_checkCookies = nullptr;
    QLineEdit *m_checkLink = nullptr;
    QLabel *m_signInStatus = nullptr;
    QPointer<QFileDialog> m_cookiesDialog;
    bool m_checkingCookies = false;
};
