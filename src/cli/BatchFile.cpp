// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cstdio>

// "-" means standard input. The name used in messages is then "standard input", not "-".
BatchFile BatchFile::read(const QString &name)
{
    QFile file;
    const bool standardInput = name == QLatin1String("-");
    // The comma expression sets the file name and then opens it, so both branches give one bool.
    const bool opened = standardInput ? file.open(stdin, QIODevice::ReadOnly)
                                      : (file.setFileName(name), file.open(QIODevice::ReadOnly));
    // A folder is refused even when opening it worked. The message then says "it is a folder"
    // instead of the file's error string.
    if (!opened || (!standardInput && QFileInfo(name).isDir())) {
        BatchFile refused;
        refused.m_error = QStringLiteral("cannot read '%1': %2")
                              .arg(name, opened ? QStringLiteral("it is a folder") : file.errorString());
        return refused;
    }
    return fromBytes(standardInput ? QStringLiteral("standard input") : name, file.readAll());
}

BatchFile BatchFile::fromBytes(const QString &name, const QByteArray &bytes)
{
    BatchFile result;
    // A stateless decoder over the whole buffer. NUL bytes are checked separately because they are
    // valid UTF-8.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (bytes.contains('\0') || decoder.hasError()) {
        result.m_error = QStringLiteral("'%1' is not a text file (UTF-8) of links").arg(name);
        return result;
    }
    // Every line break Unicode knows ends a line, so a link after one is never part of a comment.
    static const QRegularExpression lineBreak(QStringLiteral("[\\n\\r\\v\\f\\x{85}\\x{2028}\\x{2029}]"));
    QStringList kept;
    for (const QString &line : text.split(lineBreak)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('#')))
            kept.append(trimmed);
    }
    // The result holds the parsed batch even when it is empty. In that case error() is set as
    // well, so callers must check error() first.
    result.m_batch = LinkBatch::parse(kept.join(QLatin1Char('\n')));
    if (result.m_batch.links.isEmpty())
        result.m_error = QStringLiteral("'%1' holds no http or https link").arg(name);
    return result;
}
