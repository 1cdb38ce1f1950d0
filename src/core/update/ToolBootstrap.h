// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>

// One tool to fetch: its name, where it comes from, and the work that fetches, checks and
// installs it, reporting bytes as they arrive.
struct ToolFetchStep
{
    using OnProgress = std::function<void(qint64 received, qint64 total)>;
    QString name;
    QString url;
    std::function<QCoro::Task<void>(OnProgress)> run;
};

// Runs tool fetch steps one after the other and tells the splash screen and the command line
// how far it is. onDone(false) ends it, on success and on failure alike.
class ToolBootstrap final : public QObject
{
    Q_OBJECT
public:
    // Runs `steps`, then `finish` (after the last step, also when one failed), then onDone.
    ToolBootstrap(QList<ToolFetchStep> steps, std::function<QCoro::Task<void>()> finish,
                  std::function<void(bool)> onDone, QObject *parent = nullptr);

    // Runs the steps; a failed step ends the run. Completes when done or failed.
    QCoro::Task<void> start();

    QList<QPair<QString, QString>> downloads() const;
    int totalCountDownload() const { return int(m_steps.size()); }
    int doneCount() const { return m_doneCount; }
    double progress() const { return m_progress; }
    // The failure of the last run; empty after a success.
    const QString &error() const { return m_error; }

    // What the screen shows.
    // Everything is fetched and the last work is under way (the screen says "Processing",
    // else that resources are coming).
    bool unpacking() const;
    bool showsProgress() const;
    QString counterText() const;
    QString percentText() const;

Q_SIGNALS:
    void changed();

private:
    void showFetchProgress(qint64 received, qint64 total);
    QCoro::Task<void> handleDownload();

    std::function<void(bool)> m_onDone;
    QList<ToolFetchStep> m_steps;
    std::function<QCoro::Task<void>()> m_finish;
    int m_doneCount = 0;
    double m_progress = 0;
    QString m_error;
};
