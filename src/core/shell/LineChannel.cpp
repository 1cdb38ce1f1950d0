// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/LineChannel.h"

#include "util/CookieText.h"

void LineChannel::emitLine(QByteArray bytes)
{
    if (m_endings == Endings::newlineOnly)
        bytes.replace('\r', QByteArray());
    // No cookie a tool prints goes further: not to the log, a record's error or the screen.
    Q_EMIT line(CookieText::redacted(QString::fromUtf8(bytes)));
}

void LineChannel::write(const QByteArray &bytes)
{
    const bool carriageReturnEnds = m_endings == Endings::carriageReturnOrNewline;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\n' && (c != '\r' || !carriageReturnEnds))
            continue;
        // The "\n" of a "\r\n" split across two writes ends no second line.
        const bool secondHalf = c == '\n' && i == 0 && m_pending.isEmpty() && m_afterCarriageReturn;
        m_pending.append(bytes.constData() + start, i - start);
        start = i + 1;
        if (!carriageReturnEnds || (!secondHalf && !(c == '\n' && i > 0 && bytes.at(i - 1) == '\r')))
            emitLine(m_pending);
        m_pending.clear();
        m_afterCarriageReturn = carriageReturnEnds && c == '\r';
    }
    if (start < bytes.size()) {
        m_pending.append(bytes.constData() + start, bytes.size() - start);
        m_afterCarriageReturn = false;
    }
}

void LineChannel::finish()
{
    if (!m_pending.isEmpty())
        emitLine(m_pending);
    m_pending.clear();
    m_afterCarriageReturn = false;
}
