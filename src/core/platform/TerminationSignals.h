// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the signals that ask a program to end (interrupt, terminate, hang-up: a closed
// terminal) into a Qt signal on the event loop, so the program can stop its tools and leave
// its records in order before it ends. While it lives, writing to a closed pipe fails with an
// error instead of ending the program. One instance per program.
class TerminationSignals final : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;
    Q_DISABLE_COPY_MOVE(TerminationSignals)

Q_SIGNALS:
    // The number of the signal that arrived; later ones arrive again.
    void received(int signalNumber);

private:
    void readPending();

    QSocketNotifier *m_notifier = nullptr;
};
