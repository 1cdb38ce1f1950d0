// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QString>

// The daily error log: directory + "/log_error_" + dateText(day) + ".txt". Start-up sets the
// directory (the resource directory) before anything is logged.
void setErrorLogDirectory(const QString &directory);
QString errorLogFilePath(const QDate &day);

// Appends "H:M:S: message \n" (time without leading zeros, UTF-8) to today's error log and
// completes once the entry is written and flushed. Date and time are read once, at the call.
// The file is written on a background thread, one entry at a time in call order, so
// overlapping calls never interleave and the calling thread is not held up by the disk.
// The awaited task throws std::runtime_error naming the file when it cannot be written.
QCoro::Task<void> logToErrorFile(const QString &message);

// Same, stamped with the given local date and time instead of the clock's.
QCoro::Task<void> logToErrorFileAt(const QString &message, const QDateTime &at);
