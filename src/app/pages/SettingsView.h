// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/AppLocale.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <memory>

class AppTheme;
class CustomDropDownButton;
class DownloadFolderCard;
class QBoxLayout;
class QCheckBox;
class QLabel;
class SignInCard;
class StorageService;
class ToolUpdateFlow;
struct SettingsParts;

// The settings: the download folder, the switches (tools updated automatically among them), the
// language, subtitles, the sign-in card (the cookies yt-dlp signs in with) and SponsorBlock.
// Every change is written at once and takes effect at once; there is no save or cancel.
class SettingsView final : public QWidget
{
    Q_OBJECT
public:
    // From this window width on, the two groups of switches stand side by side.
    static constexpr int sideBySideWidth = 1100;

    SettingsView(const SettingsParts &parts, AppTheme &theme, QWidget *parent = nullptr);

    // The language row chosen in the drop-down.
    void chooseLanguage(const AppLocale &row);
    // Scrolls to the sign-in card and puts the focus in it (a download refused for want of
    // an account leads here).
    void showSignInCard();

    DownloadFolderCard *folderCard() const { return m_folderCard; }
    SignInCard *signInCard() const { return m_signInCard; }
    const AppLocale &language() const { return m_language; }
    bool groupsSideBySide() const;
    QCheckBox *showPopupBox() const { return m_showPopup; }
    QCheckBox *useExternalPlayerBox() const { return m_useExternalPlayer; }
    QCheckBox *minimizeToTrayBox() const { return m_minimizeToTray; }
    QCheckBox *autoUpdateToolsBox() const { return m_autoUpdateTools; }
    QCheckBox *ytdlpNightlyBox() const { return m_ytdlpNightly; }
    QLabel *ytdlpNightlyExplanation() const { return m_ytdlpNightlyExplanation; }
    CustomDropDownButton *languageButton() const { return m_languageButton; }

Q_SIGNALS:
    // The update that a change of yt-dlp's channel started has been checked; when something
    // was due, the window's download screen is fetching it.
    void channelUpdateChecked();
    // "Minimize To Tray On Close" changed: the tray icon comes and goes with it, at once.
    void trayWanted(bool on);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeSettingsCard();
    void updateGroupDirection();
    // Stores yt-dlp's channel and starts the update to its newest release.
    QCoro::Task<void> switchYtdlpChannel(bool nightly);

    AppTheme &m_theme;
    std::shared_ptr<StorageService> m_storage;
    ToolUpdateFlow &m_toolUpdates;
    AppLocale m_language;

    DownloadFolderCard *m_folderCard = nullptr;
    SignInCard *m_signInCard = nullptr;
    QWidget *m_settingsCard = nullptr;
    QCheckBox *m_showPopup = nullptr;
    QCheckBox *m_useExternalPlayer = nullptr;
    QCheckBox *m_minimizeToTray = nullptr;
    QCheckBox *m_autoUpdateTools = nullptr;
    QCheckBox *m_ytdlpNightly = nullptr;
    QLabel *m_ytdlpNightlyExplanation = nullptr;
    QBoxLayout *m_groups = nullptr;
    CustomDropDownButton *m_languageButton = nullptr;
};
