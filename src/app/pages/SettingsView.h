// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frame/AppLocale.h"

#include <QCoro/QCoroTask>
#include <QFileDialog>
#include <QPointer>
#include <QWidget>
#include <memory>

class AppTheme;
class CustomDropDownButton;
class FileService;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QPushButton;
class ServiceRegistry;
class StorageService;
class TrayManagerService;

// The settings: the download folder, the switches (tools updated automatically among them) and
// the language. Every change is written at once and takes effect at once; there is no save or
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
    QString shownFolder() const { return m_folder; }

Q_SIGNALS:
    // The update that a change of yt-dlp's channel started has been checked; when something
    // was due, the window's download screen is fetching it.
    void channelUpdateChecked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makePathCard();
    QWidget *makeSettingsCard();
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
    std::shared_ptr<TrayManagerService> m_tray;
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
};
