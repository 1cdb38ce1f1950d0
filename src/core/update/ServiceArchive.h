// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>

// A tool archive the update service announced: a zip with the tool's program at its top level.
struct ServiceArchive
{
    // Progress is shown against this size while a server announces none.
    static constexpr qint64 assumedSize = 58809665;

    QString tool;          // "yt-dlp", "ffmpeg"; the archive is "<tool>.zip"
    QString fileName;      // the program, in the archive and in the tool folder
    QString versionOption; // what the program answers with its version: "--version", "-version"
    QUrl url;
    QString sha256;    // hex, as announced
    QString signature; // base64 Ed25519 signature of the digest
    QString publicKey; // base64 maker's key
};
