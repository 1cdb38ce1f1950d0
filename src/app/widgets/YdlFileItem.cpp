// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/YdlFileItem.h"

#include "base/Localization.h"
#include "model/DownloadNotice.h"
#include "model/DownloadStatus.h"
#include "shell/YtDlpOutput.h"
#include "util/FormatError.h"
#include "util/TimeUtils.h"
#include "widgets/DownloadStatusButton.h"
#include "widgets/FailureTexts.h"
#include "widgets/FolderListRoles.h"
#include "widgets/ProcessBarDownload.h"
#include "widgets/SvgIcon.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

// ---- data ----

FileRowData FileRowData::from(const QModelIndex &index)
{
    // Reads each role of the row's model index into a plain value; a role the model leaves unset
    // converts to zero, an empty string or false.
    FileRowData data;
    data.id = index.data(FolderListRole::id).toLongLong();
    data.number = index.data(FolderListRole::number).toInt();
    data.title = index.data(FolderListRole::title).toString();
    data.status = index.data(FolderListRole::status).toLongLong();
    data.shownStatus = index.data(FolderListRole::shownStatus).toLongLong();
    data.percent = index.data(FolderListRole::percent).toDouble();
    data.format = index.data(FolderListRole::format).toString();
    data.updatedAt = index.data(FolderListRole::updatedAt).toString();
    data.error = index.data(FolderListRole::error).toString();
    data.thumbnailUrl = index.data(FolderListRole::thumbnailUrl).toString();
    data.duration = index.data(FolderListRole::duration).toLongLong();
    data.fileExists = index.data(FolderListRole::fileExists).toBool();
    data.runningElsewhere = index.data(FolderListRole::runningElsewhere).toBool();
    data.playing = index.data(FolderListRole::playing).toBool();
    data.playingAnimated = index.data(FolderListRole::playingAnimated).toBool();
    data.failureKind = index.data(FolderListRole::failureKind).toInt();
    data.failureAction = index.data(FolderListRole::failureAction).toInt();
    data.retryAt = index.data(FolderListRole::retryAt).toString();
    data.cookieSiteToAdd = index.data(FolderListRole::cookieSiteToAdd).toString();
    return data;
}

bool FileRowData::fileMissing() const
{
    // A download recorded as successful whose file is no longer on disk.
    return status == valueOf(DownloadStatus::successful) && !fileExists;
}

bool FileRowData::showsFailure() const
{
    // A row whose file is missing reports that instead of a failure, so the failure sentence and
    // its buttons stay away even if the shown status is failed.
    return shownStatus == valueOf(DownloadStatus::failed) && !fileMissing();
}

// ---- texts ----

QString YdlFileItem::shownTitle(const QString &title)
{
    // An empty title is replaced by a placeholder sentence, so a row never paints or announces a
    // blank title.
    return title.isEmpty() ? l10n().lumoraVideoWillBeHere() : title;
}

// Wraps `original` into at most `maxLines` lines of `width` pixels in `font`; if the text does not
// fit, the last line keeps the rest of the text and is elided.
QStringList YdlFileItem::wrapText(const QString &original, const QFont &font, int width, int maxLines)
{
    QStringList lines;
    // A non-positive width or line count gives no lines; callers that need a count take qMax(1, …)
    // of the result.
    if (width <= 0 || maxLines <= 0)
        return lines;
    // Line breaks in a title or a tool's message are not the row's lines.
    QString text = original;
    // Each replacement swaps one character for one space, so the text keeps its length and the
    // positions QTextLayout reports index the same string used for mid() below.
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    QTextLayout layout(text, font);
    QTextOption option;
    // A word with no break in it, such as a long address, is broken anywhere rather than running
    // past `width`.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LayoutDirectionAuto);
    layout.setTextOption(option);
    layout.beginLayout();
    // `consumed` is where the last laid-out line ends and `lastStart` where it begins; together
    // they tell whether text was left over and where the elided tail starts.
    int consumed = 0;
    int lastStart = 0;
    // The layout stops after `maxLines` lines even if text remains; createLine() returns an
    // invalid line once all text is placed.
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lastStart = line.textStart();
        consumed = line.textStart() + line.textLength();
        // Trimming drops the space left at each wrap point.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    // Example: with maxLines 2 and text that needs three lines, the second line is replaced by all
    // text from its start onwards, whitespace simplified, cut with an ellipsis at `width`.
    if (consumed < text.size() && !lines.isEmpty()) {
        // The last line takes the rest, cut with an ellipsis.
        lines.last() = QFontMetrics(font).elidedText(text.mid(lastStart).simplified(), Qt::ElideRight, width);
    }
    return lines;
}

QString YdlFileItem::failureText(const FileRowData &data)
{
    // A failure of no known kind has nothing better to say than the tools' own words.
    if (FailureKind(data.failureKind) == FailureKind::unknown && !data.error.isEmpty())
        return YtDlpOutput::errorFirst(data.error);
    // A known kind gets its fixed sentence, then the retry time and the cookie site to add, each
    // joined by a space, when the row carries them.
    QString text = FailureTexts::sentence(FailureKind(data.failureKind));
    if (!data.retryAt.isEmpty())
        text += QStringLiteral(" ") + l10n().retryingAt().arg(data.retryAt);
    if (!data.cookieSiteToAdd.isEmpty())
        text += QStringLiteral(" ") + l10n().failureSiteNotInCookieSites().arg(data.cookieSiteToAdd);
    return text;
}

// A successful row's error field carries notices, not an error; other rows, or a successful one
// with an empty field, have no notice text.
QString YdlFileItem::noticeText(const FileRowData &data)
{
    if (data.status != valueOf(DownloadStatus::successful) || data.error.isEmpty())
        return {};
    QStringList texts;
    // Each notice read from the field becomes one sentence; a subtitles notice with no languages
    // says none were offered, otherwise it lists them joined by commas.
    for (const DownloadNotice &notice : DownloadNotice::read(data.error)) {
        switch (notice.kind) {
        case DownloadNotice::Kind::subtitlesNotOffered:
            texts.append(notice.languages.isEmpty()
                             ? l10n().noSubtitlesOffered()
                             : l10n().subtitlesNotOffered().arg(notice.languages.join(QStringLiteral(", "))));
            break;
        case DownloadNotice::Kind::coverLeftOut:
            texts.append(l10n().savedWithoutCover());
            break;
        }
    }
    // The same middle-dot separator joins the notices to the rest of the info line in paint().
    return texts.join(QStringLiteral("  ·  "));
}

// A missing file takes precedence over whatever failure is recorded.
QString YdlFileItem::shownFailure(const FileRowData &data)
{
    return data.fileMissing() ? l10n().fileDoesNotExist() : failureText(data);
}

// The screen reader's text for a row: number, title and status label, then percent, failure or
// missing file, the other program, notices and format as they apply, joined by commas, e.g. "3.,
// My video, <status label>".
QString YdlFileItem::accessibleText(const FileRowData &data)
{
    QStringList parts{QString::number(data.number) + QLatin1Char('.'), shownTitle(data.title),
                      DownloadStatusButton::label(data.shownStatus)};
    // Percent is spoken only while a download runs or is paused.
    if (data.shownStatus == valueOf(DownloadStatus::downloading) || data.shownStatus == valueOf(DownloadStatus::paused))
        parts.append(ProcessBarDownload::percentText(data.percent).trimmed());
    // The missing-file sentence and the failure sentence exclude each other, since showsFailure()
    // is false whenever fileMissing() is true.
    if (data.fileMissing())
        parts.append(l10n().fileDoesNotExist());
    else if (data.showsFailure())
        parts.append(failureText(data));
    if (data.runningElsewhere)
        parts.append(l10n().runningInAnotherProgram());
    if (const QString notice = noticeText(data); !notice.isEmpty())
        parts.append(notice);
    if (!data.format.isEmpty())
        parts.append(data.format);
    return parts.join(QStringLiteral(", "));
}

// Lists the key hints for the actions the row offers; each hint is added under the same conditions
// that partAt() uses to report the matching control.
QString YdlFileItem::accessibleDescription(const FileRowData &data)
{
    QStringList keys;
    if (data.status == valueOf(DownloadStatus::successful))
        keys.append(l10n().keyHintOpen());
    // The pause or resume hint follows the part the progress bar's button would stand for; any
    // other part adds no hint.
    switch (ProcessBarDownload::buttonPart(data.shownStatus, data.runningElsewhere)) {
    case FolderListRowPart::pause:
        keys.append(l10n().keyHintPause());
        break;
    case FolderListRowPart::resume:
        keys.append(l10n().keyHintResume());
        break;
    default:
        break;
    }
    // Retry is not offered for a record another program is running, matching partAt(), which never
    // returns retry then.
    if (DownloadStatusButton::offersRetry(data.shownStatus) && !data.runningElsewhere)
        keys.append(l10n().keyHintRetry());
    // A failure's action hint is added only if the kind has an action label; Details is always
    // offered for a shown failure.
    if (data.showsFailure()) {
        const QString action = FailureTexts::actionLabel(FailureAction(data.failureAction));
        if (!action.isEmpty())
            keys.append(l10n().keyHintFailureAction().arg(action));
        keys.append(l10n().keyHintDetails());
    }
    // Delete is hidden while another program runs the record, as partAt() never returns remove
    // then.
    if (!data.runningElsewhere)
        keys.append(l10n().keyHintDelete());
    keys.append(l10n().keyHintMore());
    return keys.join(QStringLiteral(", "));
}

// ---- geometry ----

QSize YdlFileItem::thumbnailSize(const FolderListStyle &style)
{
    // A 16:9 box of 128 by 72 design units, scaled by the style.
    return QSize(style.px(128), style.px(72));
}

namespace {
bool isFetching(const FileRowData &data)
{
    return data.shownStatus == valueOf(DownloadStatus::fetching);
}

int maxTitleLines(const FolderListStyle &style, bool progress)
{
    // Full-size rows allow two title lines; compact rows allow four, or two when a progress bar
    // needs the room.
    if (!style.compact())
        return 2;
    return progress ? 2 : 4;
}
} // namespace

// Computes every rectangle of a row from its rectangle, style and data; paint(), partAt() and
// partRect() each call it again, so all three always agree on where things are.
YdlFileItem::Layout YdlFileItem::layout(const QRect &row, const FolderListStyle &style, const FileRowData &data)
{
    Layout layout;
    const int side = style.px(12);
    const int numberWidth = style.px(style.compact() ? 30 : 45);
    // The number column spans the row's full height beside the left margin and is narrower in
    // compact rows.
    layout.number = QRect(row.left() + side, row.top(), numberWidth, row.height());
    const QSize thumb = thumbnailSize(style);
    // The thumbnail sits just right of the number column, centred vertically; the +1 offsets the
    // rounding of the integer centre.
    layout.thumbnail = QRect(QPoint(layout.number.right() + 1, row.center().y() - thumb.height() / 2 + 1), thumb);

    // Without a status area the content runs to the right margin.
    int contentRight = row.right() - side;
    if (style.showsStatus()) {
        const int width = DownloadStatusButton::areaWidth(style);
        // The status area is anchored to the row's right edge, inside the same margin as the left
        // side.
        layout.status = QRect(row.right() - side - width + 1, row.top(), width, row.height());
        // The text may run up to the first control shown, whatever this status shows.
        const auto status = DownloadStatusButton::layout(layout.status, style, data.shownStatus);
        // The retry control, when laid out, lies left of the chip, so it becomes the first
        // control; the text stops 16 units short of it.
        const int firstControl = status.retry.isEmpty() ? status.chip.left() : status.retry.left();
        contentRight = firstControl - style.px(16);
    }
    const int contentLeft = layout.thumbnail.right() + style.px(14);
    // Width is kept at least 1 so wrapText() never gets a non-positive width and returns no lines.
    const int contentWidth = qMax(1, contentRight - contentLeft + 1);

    const bool progress = ProcessBarDownload::isShown(data.shownStatus);
    // A failed row at full size says what happened in a sentence of up to two lines under the
    // title, its action and Details on a line of their own below: the title keeps one line.
    const bool failureButtons = data.showsFailure() && !style.compact();
    // A full-size failed row gets one title line so the failure sentence and its buttons fit
    // below.
    const int maxLines = failureButtons ? 1 : maxTitleLines(style, progress);
    // A row still fetching its metadata reserves two title lines for the skeleton bars; otherwise
    // the title takes as many lines as it wraps into, at least one.
    layout.titleLines = isFetching(data) ? 2
                                         : qMax(1, int(wrapText(shownTitle(data.title), style.titleFont, contentWidth,
                                                                 maxLines)
                                                           .size()));
    const int lineSpacing = QFontMetrics(style.titleFont).lineSpacing();
    const int titleHeight = layout.titleLines * lineSpacing;
    const QFontMetrics metrics(style.smallFont);
    const int infoLineHeight = metrics.height();
    // Only full-size failed rows get the sentence wrapped to up to two lines here; compact rows
    // wrap it to one line at paint time.
    if (data.shownStatus == valueOf(DownloadStatus::failed) && !style.compact())
        layout.failureLines = wrapText(shownFailure(data), style.smallFont, contentWidth, 2);
    // The info area is one small line tall, or as tall as the failure lines laid out.
    const int infoHeight = infoLineHeight * qMax(1, int(layout.failureLines.size()));
    const int buttonHeight = infoLineHeight + style.px(6);

    const int gap = style.px(4);
    const int progressHeight = progress ? ProcessBarDownload::height(style) : 0;
    // Total height of the stacked block. Example at a scale where px(n) is n, with a line spacing
    // of 20 and small lines of 16: two title lines and no bar give 40 + 4 + 16 = 60, so the block
    // starts 29 above the row's centre.
    const int block = titleHeight + gap + infoHeight + (progress ? style.px(6) + progressHeight : 0) +
                      (failureButtons ? style.px(6) + buttonHeight : 0);
    // The block is centred but never starts less than 4 units below the row's top; a block taller
    // than the row then runs past its bottom, where paint()'s clip cuts it.
    const int top = qMax(row.top() + style.px(4), row.center().y() - block / 2 + 1);
    layout.title = QRect(contentLeft, top, contentWidth, titleHeight);
    layout.info = QRect(contentLeft, layout.title.bottom() + 1 + gap, contentWidth, infoHeight);
    if (progress)
        layout.progress = QRect(contentLeft, layout.info.bottom() + 1 + style.px(6), qMin(contentWidth, style.px(460)),
                                progressHeight);
    // The action button comes first, only when its kind has a label, and Details follows 8 units
    // to its right; each is as wide as its label plus padding on both sides.
    if (failureButtons) {
        const int padding = style.px(8);
        const int buttonTop = layout.info.bottom() + 1 + style.px(6);
        const auto button = [&](int left, const QString &label) {
            return QRect(left, buttonTop, metrics.horizontalAdvance(label) + 2 * padding, buttonHeight);
        };
        int left = contentLeft;
        const QString action = FailureTexts::actionLabel(FailureAction(data.failureAction));
        if (!action.isEmpty()) {
            layout.failureAction = button(left, action);
            left = layout.failureAction.right() + 1 + style.px(8);
        }
        layout.details = button(left, l10n().details());
    }
    return layout;
}

// Returns the part under `point`; the order of tests sets precedence where areas overlap: the
// progress bar's button, then the status controls, the failure buttons, title and info, and the
// bare row last.
FolderListRowPart YdlFileItem::partAt(const QRect &row, const FolderListStyle &style, const FileRowData &data,
                                      const QPoint &point)
{
    if (!row.contains(point))
        return FolderListRowPart::none;
    const Layout rowLayout = layout(row, style, data);
    if (!rowLayout.progress.isEmpty()) {
        const auto bar = ProcessBarDownload::layout(rowLayout.progress, style, data.shownStatus, data.runningElsewhere);
        if (bar.button.contains(point))
            return ProcessBarDownload::buttonPart(data.shownStatus, data.runningElsewhere);
    }
    if (!rowLayout.status.isEmpty()) {
        const auto status = DownloadStatusButton::layout(rowLayout.status, style, data.shownStatus);
        if (status.more.contains(point))
            return FolderListRowPart::more;
        // Retry and remove are not reported for a record another program runs, though the "more"
        // control still is.
        if (!data.runningElsewhere && status.retry.contains(point))
            return FolderListRowPart::retry;
        if (!data.runningElsewhere && status.remove.contains(point))
            return FolderListRowPart::remove;
    }
    if (rowLayout.failureAction.contains(point))
        return FolderListRowPart::failureAction;
    if (rowLayout.details.contains(point))
        return FolderListRowPart::details;
    if (rowLayout.title.contains(point))
        return FolderListRowPart::title;
    if (rowLayout.info.contains(point))
        return FolderListRowPart::info;
    return FolderListRowPart::row;
}

// Returns the rectangle of one part under the same rules as partAt(), or an empty rectangle when
// the row does not show that part.
QRect YdlFileItem::partRect(const QRect &row, const FolderListStyle &style, const FileRowData &data,
                            FolderListRowPart part)
{
    const Layout rowLayout = layout(row, style, data);
    switch (part) {
    case FolderListRowPart::row:
        return row;
    case FolderListRowPart::title:
        return rowLayout.title;
    case FolderListRowPart::info:
        return rowLayout.info;
    case FolderListRowPart::failureAction:
        return rowLayout.failureAction;
    case FolderListRowPart::details:
        return rowLayout.details;
    case FolderListRowPart::pause:
    case FolderListRowPart::resume:
        // Pause and resume have a rectangle only when the bar is shown and its button currently
        // stands for that very part.
        if (rowLayout.progress.isEmpty() || ProcessBarDownload::buttonPart(data.shownStatus, data.runningElsewhere) != part)
            return QRect();
        return ProcessBarDownload::layout(rowLayout.progress, style, data.shownStatus, data.runningElsewhere).button;
    case FolderListRowPart::retry:
    case FolderListRowPart::remove:
    case FolderListRowPart::more: {
        if (rowLayout.status.isEmpty())
            return QRect();
        const auto status = DownloadStatusButton::layout(rowLayout.status, style, data.shownStatus);
        if (part == FolderListRowPart::more)
            return status.more;
        // While another program runs the record, retry and remove have no rectangle, as partAt()
        // never reports them.
        if (data.runningElsewhere)
            return QRect();
        return part == FolderListRowPart::retry ? status.retry : status.remove;
    }
    case FolderListRowPart::none:
        break;
    }
    return QRect();
}

// ---- painting ----

namespace {
void paintPlayingBars(QPainter &painter, const QRect &box, const QColor &color, bool animated, qint64 clockMs,
                      const FolderListStyle &style)
{
    const int bars = 3;
    const int barWidth = qMax(2, style.px(3));
    const int gap = qMax(1, style.px(2));
    const int maxHeight = style.px(16);
    // Centres the group, whose width is three bars plus two gaps.
    const int left = box.center().x() - (bars * barWidth + (bars - 1) * gap) / 2;
    const int bottom = box.center().y() + maxHeight / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (int i = 0; i < bars; ++i) {
        const qreal level = animated ? 0.35 + 0.65 * std::abs(std::sin(qreal(clockMs) / 260.0 + i * 1.9)) : 0.4 + 0.2 * i;
        const int height = qMax(2, int(maxHeight * level));
        painter.drawRect(QRect(left + i * (barWidth + gap), bottom - height, barWidth, height));
    }
}

void paintSkeletonBar(QPainter &painter, const QRect &box, const QColor &color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // A radius of half the height gives the bar round ends.
    const qreal radius = box.height() / 2.0;
    painter.drawRoundedRect(QRectF(box), radius, radius);
}

// The action is filled with the accent colour, Details only outlined.
void paintFailureButton(QPainter &painter, const QRect &box, const QString &label, bool filled, bool hovered,
                        const FolderListStyle &style)
{
    // An empty box means layout() placed no such button (a compact row, or a kind with no action),
    // so nothing is drawn.
    if (box.isEmpty())
        return;
    painter.save();
    const qreal radius = box.height() / 2.0;
    // The action is always filled and only lightened on hover; Details is transparent unless
    // hovered.
    QColor fill = filled ? style.accent : (hovered ? style.hover : QColor(Qt::transparent));
    if (filled && hovered)
        fill = fill.lighter(115);
    painter.setBrush(fill);
    painter.setPen(filled ? QPen(Qt::NoPen) : QPen(style.secondaryText, 1));
    // The half-pixel inset puts the one-pixel outline on whole pixels instead of blurring it
    // across two.
    painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.setPen(filled ? QColor(Qt::white) : style.text);
    painter.setFont(style.smallFont);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, label);
    painter.restore();
}

// Duration as hours, minutes and seconds, shortened; negative seconds count as zero and a
// formatting error gives an empty text.
QString durationText(qint64 seconds)
{
    try {
        return shortenTimeFormat(secondsToHMS(qMax<qint64>(0, seconds)));
    } catch (const FormatError &) {
        return QString();
    }
}
} // namespace

// Paints one row and returns true when something in it changes with `clockMs` (animated playing
// bars or an indeterminate progress bar), so the caller knows the row needs further repaints.
bool YdlFileItem::paint(QPainter &painter, const QRect &row, const FolderListStyle &style, const FileRowData &data,
                        const QPixmap &thumbnail, FolderListRowPart hovered, qint64 clockMs)
{
    bool moving = false;
    const Layout rowLayout = layout(row, style, data);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Everything is clipped to the row, so a block taller than the row or an overlong label never
    // paints into its neighbours.
    painter.setClipRect(row);

    // Leading column: the number, or the bars of the record being played.
    if (style.compact() && data.playing) {
        // Only compact rows replace the number with the playing bars; full-size rows always show
        // the number.
        paintPlayingBars(painter, rowLayout.number, style.accent, data.playingAnimated, clockMs, style);
        moving = moving || data.playingAnimated;
    } else {
        painter.setFont(style.smallFont);
        painter.setPen(style.secondaryText);
        // Compact rows centre the number, full ones align it left; AlignAbsolute keeps that side
        // in right-to-left layouts too.
        painter.drawText(rowLayout.number,
                         Qt::AlignVCenter | Qt::AlignAbsolute | (style.compact() ? Qt::AlignHCenter : Qt::AlignLeft),
                         QString::number(data.number) + QLatin1Char('.'));
    }

    const bool fetching = isFetching(data);
    const bool missing = data.fileMissing();
    const qreal radius = style.px(6);

    // Thumbnail.
    {
        QPainterPath clip;
        // Rounded corners come from a clip path, saved and restored so it holds only for the
        // picture and not for the badge below.
        clip.addRoundedRect(QRectF(rowLayout.thumbnail), radius, radius);
        painter.save();
        painter.setClipPath(clip, Qt::IntersectClip);
        // A missing file greys the box; while fetching, or with no picture at hand, the box gets
        // the control colour.
        if (missing) {
            painter.fillRect(rowLayout.thumbnail, style.greyed);
        } else if (!fetching && !thumbnail.isNull()) {
            painter.drawPixmap(rowLayout.thumbnail, thumbnail);
        } else {
            painter.fillRect(rowLayout.thumbnail, style.control);
        }
        painter.restore();
        // The duration badge appears only on successful rows, inset 3 units into the thumbnail's
        // bottom-right corner, its font never under 7 pixels.
        if (data.status == valueOf(DownloadStatus::successful)) {
            const QString text = durationText(data.duration);
            QFont font = style.smallFont;
            font.setPixelSize(qMax(7, style.px(11)));
            const QFontMetrics metrics(font);
            const int width = metrics.horizontalAdvance(text) + style.px(8);
            const int height = metrics.height() + style.px(2);
            const QRect badge(rowLayout.thumbnail.right() - width - style.px(3) + 1,
                              rowLayout.thumbnail.bottom() - height - style.px(3) + 1, width, height);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 215));
            painter.drawRoundedRect(QRectF(badge), style.px(3), style.px(3));
            painter.setPen(Qt::white);
            painter.setFont(font);
            painter.drawText(badge, Qt::AlignCenter, text);
        }
    }

    if (fetching) {
        // Skeleton of the title and the info line until the metadata is known.
        const int lineHeight = QFontMetrics(style.titleFont).lineSpacing();
        // Skeleton bars are half a title line tall, at least 6 pixels, centred on the two title
        // lines reserved by layout() and on the info line, at 70%, 40% and 20% of the title width.
        const int barHeight = qMax(6, lineHeight / 2);
        const int width = rowLayout.title.width();
        paintSkeletonBar(painter,
                         QRect(rowLayout.title.left(), rowLayout.title.top() + (lineHeight - barHeight) / 2,
                               width * 7 / 10, barHeight),
                         style.control);
        paintSkeletonBar(painter,
                         QRect(rowLayout.title.left(), rowLayout.title.top() + lineHeight + (lineHeight - barHeight) / 2,
                               width * 4 / 10, barHeight),
                         style.control);
        paintSkeletonBar(painter,
                         QRect(rowLayout.info.left(), rowLayout.info.center().y() - barHeight / 2 + 1, width * 2 / 10,
                               barHeight),
                         style.control);
    } else {
        // Title.
        QColor titleColor = style.text;
        // A missing file greys the title; the compact row being played shows it in the accent
        // colour.
        if (missing)
            titleColor = style.secondaryText;
        else if (style.compact() && data.playing)
            titleColor = style.accent;
        painter.setPen(titleColor);
        painter.setFont(style.titleFont);
        // Wrapping again at the width and line count layout() settled on gives the same lines it
        // counted, so the text fills exactly the rectangle reserved for it.
        const QStringList lines = wrapText(shownTitle(data.title), style.titleFont, rowLayout.title.width(),
                                            rowLayout.titleLines);
        const int lineSpacing = QFontMetrics(style.titleFont).lineSpacing();
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(QRect(rowLayout.title.left(), rowLayout.title.top() + i * lineSpacing,
                                   rowLayout.title.width(), lineSpacing),
                             Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine, lines.at(i));

        // Info line: kind and date (or format), or the error of a failed download.
        painter.setFont(style.smallFont);
        const QFontMetrics metrics(style.smallFont);
        if (data.shownStatus == valueOf(DownloadStatus::failed)) {
            // A failed row's info area shows the failure in red instead of format or date.
            painter.setPen(FolderListStyle::red());
            // The compact rows keep one line, cut; the full ones have the sentence laid out.
            const QStringList lines = rowLayout.failureLines.isEmpty()
                                          ? wrapText(shownFailure(data), style.smallFont, rowLayout.info.width(), 1)
                                          : rowLayout.failureLines;
            // Each failure line is drawn one small-font line height below the last, within the
            // info rectangle.
            for (int i = 0; i < lines.size(); ++i)
                painter.drawText(QRect(rowLayout.info.left(), rowLayout.info.top() + i * metrics.height(),
                                       rowLayout.info.width(), metrics.height()),
                                 Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine, lines.at(i));
        } else {
            const int icon = style.px(14);
            const QRect iconBox(rowLayout.info.left(), rowLayout.info.center().y() - icon / 2 + 1, icon, icon);
            // The type icon is chosen by the format and tinted in the secondary text colour at the
            // device's pixel ratio.
            painter.drawPixmap(iconBox, SvgIcon::cachedPixmap(DownloadStatusButton::typeIcon(data.format),
                                                              style.secondaryText, icon,
                                                              painter.device()->devicePixelRatioF()));
            // Compact rows show the format, full-size rows the update date.
            QString text = style.compact() ? data.format : data.updatedAt;
            if (data.runningElsewhere)
                text += QStringLiteral("  ·  ") + l10n().runningInAnotherProgram();
            if (const QString notice = noticeText(data); !notice.isEmpty())
                text += QStringLiteral("  ·  ") + notice;
            painter.setPen(style.secondaryText);
            // The text starts 6 units right of the icon and is elided to the remaining width.
            const QRect textBox = rowLayout.info.adjusted(icon + style.px(6), 0, 0, 0);
            painter.drawText(textBox, Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter | Qt::TextSingleLine,
                             metrics.elidedText(text, Qt::ElideRight, textBox.width()));
        }
    }

    // Both failure buttons are always passed on; paintFailureButton() draws nothing for a button
    // layout() did not place.
    paintFailureButton(painter, rowLayout.failureAction, FailureTexts::actionLabel(FailureAction(data.failureAction)),
                       true, hovered == FolderListRowPart::failureAction, style);
    paintFailureButton(painter, rowLayout.details, l10n().details(), false, hovered == FolderListRowPart::details, style);
    if (!rowLayout.progress.isEmpty()) {
        const auto bar =
            ProcessBarDownload::layout(rowLayout.progress, style, data.shownStatus, data.runningElsewhere);
        ProcessBarDownload::paint(painter, bar, style, data.shownStatus, data.percent, hovered, clockMs);
        // An indeterminate bar moves without any change in the data, so it keeps the row
        // animating.
        moving = moving || ProcessBarDownload::isIndeterminate(data.shownStatus);
    }
    if (!rowLayout.status.isEmpty()) {
        const auto status = DownloadStatusButton::layout(rowLayout.status, style, data.shownStatus);
        // While another program runs the record, only a hover on "more" is passed on, so retry and
        // remove never show a hover they would not answer.
        DownloadStatusButton::paint(painter, status, style, data.shownStatus, data.format,
                                    data.runningElsewhere && hovered != FolderListRowPart::more ? FolderListRowPart::none
                                                                                               : hovered);
    }
    // Undoes the save() at the start, so the painter returns with its pen, font, hints and clip as
    // it came.
    painter.restore();
    return moving;
}
