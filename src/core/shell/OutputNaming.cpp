// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/OutputNaming.h"

#include "util/TextUtils.h"

#include <QFile>
#include <QSet>
#include <QTextBoundaryFinder>

namespace {
// Control characters and line and paragraph separators all count here, so fileTitle turns each of
// them into a space.
bool isControl(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

qsizetype nameBytes(const QString &name)
{
    // Length is measured in bytes of the encoded file name, not in characters, because the file
    // system's limit is in bytes.
    return QFile::encodeName(name).size();
}

// The name without its last extension, as a file listing shows it.
QString withoutExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Requiring dot > 0 keeps a name such as ".hidden" whole instead of reducing it to an empty
    // stem.
    return dot > 0 ? name.left(dot) : name;
}
} // namespace

QString OutputNaming::fileTitle(const QString &mediaTitle)
{
    QString text;
    text.reserve(mediaTitle.size());
    for (const QChar c : mediaTitle)
        text.append(isControl(c) ? QLatin1Char(' ') : c);
    // Control characters become spaces before sanitizeFilename sees the text, so line breaks and
    // tabs end up as ordinary spaces.
    text = sanitizeFilename(text);
    qsizetype leading = 0;
    // Leading dots and white space are skipped together: "..  .name" becomes "name". A title made
    // only of dots gives an empty result.
    while (leading < text.size() && (text.at(leading) == QLatin1Char('.') || text.at(leading).isSpace()))
        ++leading;
    return text.mid(leading).trimmed();
}

QString OutputNaming::fitName(const QString &base, const QString &suffix, const QString &ext, int maxBytes)
{
    const QString tail = suffix + QLatin1Char('.') + ext;
    // Fast path: if the whole name already fits, nothing is cut.
    if (nameBytes(base + tail) <= maxBytes)
        return base + tail;
    // Cut at the last character (grapheme) boundary that fits.
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, base);
    // The suffix and extension are never cut, so the budget for the base is what they leave. If
    // the tail alone is too long, the budget is negative, the first boundary already fails, and
    // the result is the tail alone.
    const qsizetype budget = maxBytes - nameBytes(tail);
    qsizetype cut = 0;
    // Each grapheme boundary of base is tried in turn, re-encoding the prefix each time.
    // toNextBoundary returns -1 after the last one, which ends the loop; cut holds the longest
    // prefix that fit.
    for (qsizetype position = boundaries.toNextBoundary(); position > 0; position = boundaries.toNextBoundary()) {
        if (nameBytes(base.left(position)) > budget)
            break;
        cut = position;
    }
    // Trimming keeps the cut from leaving a space just before the suffix.
    return base.left(cut).trimmed() + tail;
}

QString OutputNaming::chooseName(const QString &title, const QString &ext, qint64 id, const QStringList &existingNames)
{
    const QString idText = QString::number(id);
    // With no title, names are "<id>.<ext>", then "<id>_2.<ext>" and so on. These are compared
    // against exact names only.
    if (title.isEmpty()) {
        QString name = fitName(idText, {}, ext);
        for (int n = 2; existingNames.contains(name); ++n)
            name = fitName(idText, QLatin1Char('_') + QString::number(n), ext);
        return name;
    }
    // Stems of every existing entry are collected, so "Song.webm" already in the folder also
    // blocks "Song.mp4".
    QSet<QString> baseNames;
    for (const QString &existing : existingNames)
        baseNames.insert(withoutExtension(existing));
    const QString plain = fitName(title, {}, ext);
    if (!baseNames.contains(withoutExtension(plain)) && !existingNames.contains(plain))
        return plain;
    // Example: title "Song", id 42, ext "mp4", and "Song.webm" present gives "Song_42.mp4". If
    // that exact name exists too, the result is "Song_42_2.mp4", then "_3", and so on.
    QString name = fitName(title, QLatin1Char('_') + idText, ext);
    for (int n = 2; existingNames.contains(name); ++n)
        name = fitName(title, QLatin1Char('_') + idText + QLatin1Char('_') + QString::number(n), ext);
    return name;
}
