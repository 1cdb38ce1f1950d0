// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/FolderListRowPart.h"
#include "widgets/FolderListStyle.h"

#include <QModelIndex>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>

class QPainter;

// What a download row shows, read from the model's roles (FolderListRoles.h).
struct FileRowData
{
    qint64 id = 0;
    int number = 0;
    QString title;
    qint64 status = 0;
    qint64 shownStatus = 0;
    double percent = 0;
    QString format;
    QString updatedAt;
    QString error;
    QString thumbnailUrl;
    qint64 duration = 0;
    bool fileExists = false;
    bool runningElsewhere = false;
    bool playing = false;
    bool playingAnimated = false;
    int failureKind = 0;   // a FailureKind
    int failureAction = 0; // a FailureAction
    QString retryAt;       // the time a rate-limited download retries by itself
    QString cookieSiteToAdd; // a sign-in failure's host that is not among the cookie sites

    static FileRowData from(const QModelIndex &index);
    // A finished record whose file is no longer on disk.
    bool fileMissing() const;
    // Failed with a reason to tell (not a finished download whose file is gone).
    bool showsFailure() const;
};

// One download record as a row: number (or the playing bars), thumbnail with the duration
// badge, title, date or error, progress while it runs, and at full size the status and its
// actions (DownloadStatusButton). A skeleton stands in for the content while the metadata is
// fetched. Painted by FolderListDelegate, never a widget.
class YdlFileItem final
{
public:
    struct Layout
    {
        QRect number;
        QRect thumbnail;
        QRect title;
        QRect info;
        QRect progress; // empty when the status shows no progress
        QRect status;   // empty below full scale
        QRect failureAction; // under the sentence of a failed download at full size; empty when none
        QRect details;
        int titleLines = 1;
        // The sentence of a failed download at full size, wrapped to at most two lines as painted
        // (the info rectangle is as tall as they are); empty in other rows.
        QStringList failureLines;
    };

    static Layout layout(const QRect &row, const FolderListStyle &style, const FileRowData &data);
    // `thumbnail` may be null (not loaded, failed or none): an empty box is drawn.
    // `clockMs` drives the moving parts; returns whether something moves (the caller repaints).
    static bool paint(QPainter &painter, const QRect &row, const FolderListStyle &style, const FileRowData &data,
                      const QPixmap &thumbnail, FolderListRowPart hovered, qint64 clockMs);
    static FolderListRowPart partAt(const QRect &row, const FolderListStyle &style, const FileRowData &data,
                                    const QPoint &point);
    static QRect partRect(const QRect &row, const FolderListStyle &style, const FileRowData &data,
                          FolderListRowPart part);
    // The size at which the thumbnail is drawn.
    static QSize thumbnailSize(const FolderListStyle &style);

    // The title as shown: the media's title, or a placeholder while it is unknown.
    static QString shownTitle(const QString &title);
    // The sentence of a failed download, with the time it retries by itself when it does.
    static QString failureText(const FileRowData &data);
    // What the info line of a failed row says: the sentence, or that the finished file is gone.
    // What a finished download lacks of what was asked for (subtitles the site has not, a
    // cover left out), in the window's language; empty for anything else.
    static QString noticeText(const FileRowData &data);
    static QString shownFailure(const FileRowData &data);
    // What a screen reader says for the row: number, title, status, percentage while it
    // runs, the error when it failed.
    static QString accessibleText(const FileRowData &data);
    // Which keys act on the row.
    static QString accessibleDescription(const FileRowData &data);
    // A title or a sentence broken into at most `maxLines` lines that fit `width`, the last one
    // cut with an ellipsis when the text is longer.
    static QStringList wrapText(const QString &text, const QFont &font, int width, int maxLines);
};
