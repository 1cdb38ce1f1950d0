// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <chrono>

// Runs a program with an argument list (never through a shell), with nothing on its standard
// input, and completes with its standard output once it exits with status 0. Throws
// ShellError when it cannot start, exits otherwise, crashes, or does not end within `timeout`
// (it is then stopped with everything it started). Every line of its standard error goes to
// `errorLines` when given, also when the call fails.
QCoro::Task<QString> callProgram(QString program, QStringList arguments, std::chrono::milliseconds timeout,
                                 QString workingDirectory = {}, QStringList *errorLines = nullptr);
