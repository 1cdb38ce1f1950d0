#include "shell/LineChannel.h"

void LineChannel::write(const QByteArray &bytes)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\n' && c != '\r')
            continue;
        // The "\n" of a "\r\n" split across two writes ends no second line.
        const bool secondHalf = c == '\n' && i == 0 && m_pending.isEmpty() && m_afterCarriageReturn;
        m_pending.append(bytes.constData() + start, i - start);
        start = i + 1;
        if (!secondHalf && !(c == '\n' && i > 0 && bytes.at(i - 1) == '\r'))
            Q_EMIT line(QString::fromUtf8(m_pending));
        m_pending.clear();
        m_afterCarriageReturn = c == '\r';
    }
    if (start < bytes.size()) {
        m_pending.append(bytes.constData() + start, bytes.size() - start);
        m_afterCarriageReturn = false;
    }
}

void LineChannel::finish()
{
    if (!m_pending.isEmpty())
        Q_EMIT line(QString::fromUtf8(m_pending));
    m_pending.clear();
    m_afterCarriageReturn = false;
}
