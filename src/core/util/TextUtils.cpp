// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/TextUtils.h"

#include <stdexcept>
#include <utility>

namespace {

// A function-local static exists from its first use, whatever the startup order. It holds an empty
// function until setFolderNameTranslator runs.
FolderNameTranslator &folderNameTranslator()
{
    static FolderNameTranslator translator;
    return translator;
}

// name must match a folder's stored name exactly. key and english are what the translator
// receives.
struct RootFolderText
{
    QString name;
    QString key;
    QString english;
};

const RootFolderText *rootFolderText(const QString &folderName)
{
    // Lookup is a linear, case-sensitive scan of these six rows. The table is static, so the
    // returned pointer stays valid for the whole program.
    static const RootFolderText texts[] = {
        {QStringLiteral("All"), QStringLiteral("allFiles"), QStringLiteral("All Files")},
        {QStringLiteral("Audio"), QStringLiteral("audio"), QStringLiteral("Audio")},
        {QStringLiteral("Video"), QStringLiteral("video"), QStringLiteral("Video")},
        {QStringLiteral("Playlist"), QStringLiteral("playlist"), QStringLiteral("Playlist")},
        {QStringLiteral("Collections"), QStringLiteral("collections"), QStringLiteral("Collections")},
        {QStringLiteral("Download"), QStringLiteral("download"), QStringLiteral("Download")},
    };
    for (const RootFolderText &text : texts) {
        if (text.name == folderName)
            return &text;
    }
    return nullptr;
}

} // namespace

QString sanitizeFilename(const QString &name)
{
    static const QString forbidden = QStringLiteral("<>:\"/\\|?*");
    QString result;
    result.reserve(name.size());
    // The forbidden characters are all ASCII, so removing them unit by unit never splits a
    // surrogate pair.
    for (const QChar c : name) {
        if (!forbidden.contains(c))
            result.append(c);
    }
    // Trimming comes before collapsing: "  a / b  " becomes "  a  b  " after removal, then "a  b",
    // then "a b".
    result = result.trimmed();
    const QString doubleSpace = QStringLiteral("  ");
    const QString singleSpace = QStringLiteral(" ");
    // One replace pass halves each run, so the loop repeats until none is left: three spaces
    // become two, then one.
    while (result.contains(doubleSpace))
        result.replace(doubleSpace, singleSpace);
    return result;
}

QString uppercaseFirst(const QString &text)
{
    if (text.isEmpty())
        throw std::invalid_argument("uppercaseFirst needs a non-empty text");
    // A character outside the BMP spans two UTF-16 units; upper-case it whole.
    const qsizetype firstLength = text.size() > 1 && text.at(0).isHighSurrogate() ? 2 : 1;
    // toUpper may change the length: "ß" becomes "SS".
    return text.left(firstLength).toUpper() + text.mid(firstLength);
}

void setFolderNameTranslator(FolderNameTranslator translator)
{
    folderNameTranslator() = std::move(translator);
}

QString getNameL10n(const QString &folderName)
{
    const RootFolderText *text = rootFolderText(folderName);
    if (!text)
        return folderName;
    const FolderNameTranslator &translator = folderNameTranslator();
    // An empty function, because none was ever installed or it was cleared, yields the English
    // text.
    return translator ? translator(text->key, text->english) : text->english;
}
