// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/OutOfDateCheck.h"

#include "shell/FailureClassifier.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>

// The clock defaults to the current UTC time; setClock can replace it.
OutOfDateCheck::OutOfDateCheck(QString resourceDir, std::function<bool()> runCheck)
    : m_stampFile(resourceDir + QLatin1Char('/') + fileName()), m_runCheck(std::move(runCheck)),
      m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
}

QDateTime OutOfDateCheck::lastCheck() const
{
    QFile file(m_stampFile);
    if (!file.open(QIODevice::ReadOnly))
        return QDateTime();
    // At most 64 bytes are read. A missing or unparsable file gives an invalid time, which counts
    // as never checked.
    return QDateTime::fromString(QString::fromLatin1(file.read(64)).trimmed(), Qt::ISODate);
}

bool OutOfDateCheck::onFailure(const QString &rawError)
{
    const FailureKind kind = FailureClassifier::kindOf(rawError);
    // Only these two failure kinds lead to a check; every other failure returns false at once.
    if (kind != FailureKind::outOfDate && kind != FailureKind::noJsRuntime)
        return false;
    const QDateTime now = m_clock();
    // Example: last 10:00 and now 10:40 gives 2400 s, under 3600, so nothing runs; at 11:00 it is
    // 3600 s and the check goes ahead.
    const QDateTime last = lastCheck();
    // A time in the future (a clock set back) does not hold checks off.
    if (last.isValid() && last <= now && last.secsTo(now) < intervalSeconds)
        return false;
    // The stamp is written only after runCheck says a check started. A failed write only warns,
    // and the call still returns true.
    if (!m_runCheck())
        return false;
    QSaveFile stamp(m_stampFile);
    if (!stamp.open(QIODevice::WriteOnly) || stamp.write(now.toUTC().toString(Qt::ISODate).toLatin1()) < 0 ||
        !stamp.commit())
        qWarning().noquote() << QStringLiteral("Cannot keep the time of the tool check in %1").arg(m_stampFile);
    return true;
}
