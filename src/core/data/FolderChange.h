// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/ChangeKind.h"

#include <QList>
#include <QMetaType>

// One folder record that was added, changed (name, parent, or its list of files) or removed.
struct FolderChange
{
    qint64 id = 0;
    ChangeKind kind = ChangeKind::changed;
    bool operator==(const FolderChange &) const = default;
};

Q_DECLARE_METATYPE(FolderChange)
Q_DECLARE_METATYPE(QList<FolderChange>)
