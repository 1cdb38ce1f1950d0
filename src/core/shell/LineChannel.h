#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// Turns a child's output bytes into text lines. yt-dlp ends its progress lines with a
// carriage return when writing to a pipe, so "\r", "\n" and "\r\n" all end a line.
class LineChannel final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void write(const QByteArray &bytes);
    // Hands out what is left when the writer is done.
    void finish();

Q_SIGNALS:
    void line(const QString &text);

private:
    QByteArray m_pending;
    bool m_afterCarriageReturn = false;
};
