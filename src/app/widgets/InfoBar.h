// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>
#include <QPointer>
#include <QTimer>
#include <functional>

class QLabel;
class QToolButton;

// A short message over the bottom of a window ("Download successful", "Copied to clipboard"),
// with a close button. It closes by itself after a few seconds; a newer one in the same
// window replaces it. Screen readers hear it as an alert.
class InfoBar final : public QFrame
{
    Q_OBJECT
public:
    enum class Severity { info, success, warning, error };
    static constexpr int defaultDurationMs = 3000;
    static constexpr int bottomMargin = 24;

    // Shows the message over `host`'s window. durationMs 0 keeps it until it is closed.
    static InfoBar *display(QWidget *host, const QString &title, Severity severity = Severity::success,
                            const QString &content = {}, int durationMs = defaultDurationMs);
    // Runs what a person asked for; what it throws (the library busy or its disk full, say) is
    // logged and shown over `host`'s window instead of unwinding through the event loop.
    // False when it failed.
    static bool runOrShow(QWidget *host, const std::function<void()> &action);
    // The message shown over the window of `host`, if any.
    static InfoBar *current(QWidget *host);

    QString title() const { return m_titleText; }
    QString content() const { return m_contentText; }
    Severity severity() const { return m_severity; }
    QToolButton *closeButton() const { return m_close; }
    QTimer &dismissTimer() { return m_timer; }

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    InfoBar(QWidget *window, const QString &title, Severity severity, const QString &content);
    void place();

    QString m_titleText;
    QString m_contentText;
    Severity m_severity;
    QToolButton *m_close;
    QTimer m_timer;
};
