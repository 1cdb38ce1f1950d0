// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/FailureClassifier.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTextStream>
#include <functional>

class DownloadManager;
class LibraryStore;
class ProgressDisplay;

// Follows the downloads one command started: shows their state and progress as the store and
// the DownloadManager report them, and tells how they ended.
class DownloadWatcher final : public QObject
{
    Q_OBJECT
public:
    DownloadWatcher(LibraryStore &store, DownloadManager &downloads, ProgressDisplay &display);

    // `link`: what a failed download is tried again with when no record is kept.
    void watch(qint64 id, const QString &label, const QString &link = {});
    // What the advice for a failed download depends on (cookies set and given for its link,
    // the channel).
    using FailureContextOf = std::function<FailureClassifier::Context(const QString &link)>;
    void setFailureContext(FailureContextOf context) { m_context = std::move(context); }
    // A record that holds a wanted media already: reported as a finished download.
    void watchPresent(qint64 presentId);
    // Completes when every watched download has ended.
    QCoro::Task<void> waitForAll();
    // Prints the final path of each successful download, and of each record found holding the
    // media already (standard output), and the error of each other one (standard error): the
    // sentence of its kind, the tools' own words with -v (or when the kind is unknown), and the
    // command that fixes it. The exit status: 0 when all succeeded, else 1.
    int report(QTextStream &out, QTextStream &err);

private:
    // `kept`: the record is still there (a link that could not be resolved leaves none).
    void reportFailure(QTextStream &err, qint64 id, const QString &error, const QString &link, bool kept) const;

    LibraryStore &m_store;
    DownloadManager &m_downloads;
    ProgressDisplay &m_display;
    QList<qint64> m_ids;
    QMap<qint64, QString> m_unresolved;
    QMap<qint64, QString> m_links;
    FailureContextOf m_context;
    QMap<qint64, qint64> m_present; // watched id → the record holding its media already
    QList<qint64> m_presentRecords; // found before anything started
};
