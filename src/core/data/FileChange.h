// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/ChangeKind.h"

#include <QFlags>
#include <QList>
#include <QMetaType>

// The fields of a file record that a save changed.
enum class FileField : quint32 {
    title = 1u << 0,
    duration = 1u << 1,
    path = 1u << 2,
    url = 1u << 3,
    format = 1u << 4,
    videoQuality = 1u << 5,
    updatedAt = 1u << 6,
    percentDownloaded = 1u << 7,
    status = 1u << 8,
    error = 1u << 9,
    metaData = 1u << 10,
    commands = 1u << 11, // commandInfo, commandDownload, commnadFormatAndCut
    parentFolders = 1u << 12,
    workFolder = 1u << 13,
    downloadOptions = 1u << 14,
};
Q_DECLARE_FLAGS(FileFields, FileField)
Q_DECLARE_OPERATORS_FOR_FLAGS(FileFields)

// One file record that was added, changed or removed. A list model updates its row in place
// for a change that leaves folder membership alone, and re-reads its rows otherwise.
struct FileChange
{
    qint64 id = 0;
    ChangeKind kind = ChangeKind::changed;
    // What changed; every field for an added or removed record.
    FileFields fields;

    static constexpr FileFields allFields = FileFields::fromInt(0x7fff);
    // Fields that decide which folder views list a record.
    static constexpr FileFields membershipFields =
        FileFields::fromInt(quint32(FileField::status) | quint32(FileField::format) | quint32(FileField::parentFolders));

    // The record may have entered or left a folder view: it came, went, or its status, format
    // or folder links changed.
    bool changesMembership() const { return kind != ChangeKind::changed || (fields & membershipFields); }
    bool operator==(const FileChange &) const = default;
};

Q_DECLARE_METATYPE(FileChange)
Q_DECLARE_METATYPE(QList<FileChange>)
