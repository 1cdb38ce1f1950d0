// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "util/LinkBatch.h"

#include <QByteArray>
#include <QString>

// The links of `lumora download --batch-file`: a text file (or standard input, "-") with
// links separated by white space; lines starting with "#" and blank lines are left out. A
// file that is not UTF-8 text, or holds no http or https link, is refused.
class BatchFile final
{
public:
    // Reads the file (or standard input); error() says why it is refused.
    static BatchFile read(const QString &name);
    // The same from the bytes read.
    static BatchFile fromBytes(const QString &name, const QByteArray &bytes);

    const LinkBatch &batch() const { return m_batch; }
    // Empty when the file can be used.
    const QString &error() const { return m_error; }

private:
    LinkBatch m_batch;
    QString m_error;
};
