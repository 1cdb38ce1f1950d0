// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QString>
#include <QTextStream>

// Shows the downloads of one command: on a terminal, a bar per download redrawn in place;
// otherwise plain lines, one per change of status or progress step.
class ProgressDisplay final
{
public:
    explicit ProgressDisplay(bool terminal);

    void add(qint64 id, const QString &label);
    void setLabel(qint64 id, const QString &label);
    void setProgress(qint64 id, double percent);
    void setStatus(qint64 id, const QString &status);
    // Leaves the bars as they are and moves below them.
    void finish();

private:
    struct Row
    {
        QString label;
        QString status;
        double percent = 0;
    };
    void redraw(bool force = false);
    void printLine(qint64 id);

    bool m_terminal;
    QTextStream m_out;
    QList<qint64> m_order;
    QMap<qint64, Row> m_rows;
    int m_drawnRows = 0;
    QElapsedTimer m_sinceDraw;
};
