// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Naming a finished download after its media's title.
namespace OutputNaming {
// Longest file name the file systems in use accept, in bytes.
inline constexpr int kMaxNameBytes = 255;

// The title made safe as a file name: the characters no platform allows removed, control
// characters (line breaks, tabs…) turned into spaces, white space collapsed, and no leading
// dot (no hidden files, no "." or ".."). Empty when nothing is left.
QString fileTitle(const QString &mediaTitle);

// The name for the finished file in a folder holding `existingNames`: "<title>.<ext>", or
// "<title>_<id>.<ext>" when any entry there already has the title as its name without
// extension, or "<title>_<id>_2.<ext>" and so on until the name is free. An empty title gives
// the id. Each name fits kMaxNameBytes, the title shortened at a character boundary while the
// extension and the id suffix stay whole.
QString chooseName(const QString &title, const QString &ext, qint64 id, const QStringList &existingNames);

// `base` + `suffix` + "." + `ext`, with `base` shortened at a character boundary until the
// name fits `maxBytes`.
QString fitName(const QString &base, const QString &suffix, const QString &ext, int maxBytes = kMaxNameBytes);
} // namespace OutputNaming
