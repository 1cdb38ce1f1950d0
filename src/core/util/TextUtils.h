// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

// Makes a media title usable as a file name on every platform: removes < > : " / \ | ? *,
// trims white space at both ends, then collapses runs of spaces to one. Everything else
// (apostrophes, "#", "%", non-Latin letters) is kept; a title made only of removed
// characters and spaces becomes empty.
QString sanitizeFilename(const QString &name);

// The first character in upper case followed by the rest unchanged. Throws
// std::invalid_argument for the empty text.
QString uppercaseFirst(const QString &text);

// Looks up the localized display name of a root folder. key is the text table's key
// (allFiles, audio, video, playlist, collections, download) and english its English text.
using FolderNameTranslator = std::function<QString(const QString &key, const QString &english)>;

// Installed by the user-interface layer once its text table exists; an empty function
// restores the English names.
void setFolderNameTranslator(FolderNameTranslator translator);

// The display name of a root folder: "All" → allFiles "All Files", "Audio", "Video",
// "Playlist", "Collections", "Download" → their texts. Any other name, including other
// letter cases, is a user folder and is returned unchanged.
QString getNameL10n(const QString &folderName);
