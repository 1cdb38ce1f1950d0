// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/AppTheme.h"

#include <QCoro/QCoroTask>
#include <QFileDialog>
#include <QPointer>
#include <QWidget>
#include <memory>

class CookieSignIn;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class StorageService;
class ToolLocator;

// The Setting page's sign-in card: the cookies yt-dlp signs in with, from a browser profile
// found on this machine or from a cookies.txt, Forget, a check against a link, and the sites
// the cookies are for. It shows what the settings hold, whichever program changed them.
class SignInCard final : public QWidget
{
    Q_OBJECT
public:
    SignInCard(std::shared_ptr<CookieSignIn> signIn, StorageService &storage, ToolLocator &tools,
               const VisualTheme &theme, QWidget *parent = nullptr);

    // The profile chosen in the list, a cookies.txt picked, Forget, Check.
    void useChosenProfile();
    void importCookiesFile(const QString &path);
    void forgetCookies();
    void checkCookies();
    // The sites field's list ("youtube.com, example.org"), stored when every name is a site's.
    void applySites();
    // Puts the focus on the card's first control that can be used.
    void focusFirstControl();

    QComboBox *profileBox() const { return m_profileBox; }
    QPushButton *useProfileButton() const { return m_useProfile; }
    QPushButton *importCookiesButton() const { return m_importCookies; }
    QPushButton *forgetCookiesButton() const { return m_forgetCookies; }
    QPushButton *checkCookiesButton() const { return m_checkCookies; }
    QLineEdit *checkLinkField() const { return m_checkLink; }
    QLineEdit *sitesField() const { return m_sites; }
    QLabel *signInStatusLabel() const { return m_signInStatus; }
    QFileDialog *cookiesDialog() const { return m_cookiesDialog; }
    bool isCheckingCookies() const { return m_checkingCookies; }

Q_SIGNALS:
    // A check of the cookies has ended and its result is shown; `work`: they sign in.
    void cookiesChecked(bool work);

private:
    void openCookiesPicker();
    void fillProfiles();
    void showSites();
    // What is in use, or `message` when an action has just said something.
    void showSignIn(const QString &message = {});
    QCoro::Task<void> runCookieCheck();

    std::shared_ptr<CookieSignIn> m_signIn;
    StorageService &m_storage;
    ToolLocator &m_tools;
    QLabel *m_hint = nullptr;
    QLineEdit *m_sites = nullptr;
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
