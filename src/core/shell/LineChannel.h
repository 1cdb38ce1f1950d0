// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// Turns a child's output bytes into text lines. yt-dlp ends its progress lines with a
// carriage return when writing to a pipe, so "\r", "\n" and "\r\n" all end a line. On an error
// channel only "\n" ends one: yt-dlp writes messages such as "ERROR: \r[download] Got error: …",
// which must reach the log whole; there the carriage returns are dropped.
class LineChannel final : public QObject
{
    Q_OBJECT
public:
    enum class Endings { carriageReturnOrNewline, newlineOnly };

    explicit LineChannel(QObject *parent = nullptr) : QObject(parent) {}
    explicit LineChannel(Endings endings, QObject *parent = nullptr) : QObject(parent), m_endings(endings) {}

    void write(const QByteArray &bytes);
    // Hands out what is left when the writer is done.
    void finish();

Q_SIGNALS:
    void line(const QString &text);

private:
    void emitLine(QByteArray bytes);

    Endings m_endings = Endings::carriageReturnOrNewline;
    QByteArray m_pending;
    bool m_afterCarriageReturn = false;
};
