// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// A list of digests as sha256sum writes it ("<hex>  <name>" a line, "*" before the name in
// binary mode), as the tools' releases publish them.
namespace ChecksumList {
// The lower-case hex SHA-256 of `name`, empty when the list has no line for it. A list of a
// single bare digest (no name) counts as the digest of `name`.
QString sha256Of(const QByteArray &list, const QString &name);
} // namespace ChecksumList
