// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgressDisplay.h"

#include <cmath>
#include <cstdio>

namespace {
constexpr int kBarWidth = 30;
constexpr qint64 kRedrawIntervalMs = 100;

QString bar(double percent)
{
    // Percent is clamped to 0..100 and the filled cells are rounded, so 45% fills lround(13.5) =
    // 14 of the 30 cells. The bar is always 30 characters.
    const int filled = int(std::lround(kBarWidth * std::clamp(percent, 0.0, 100.0) / 100.0));
    return QString(filled, QChar(0x2588)) + QString(kBarWidth - filled, QChar(0x2591));
}

QString shortened(const QString &text, int width)
{
    // Short text is padded to `width`; longer text is cut to width - 1 characters plus an
    // ellipsis, so the result is always exactly `width` long.
    return text.size() <= width ? text.leftJustified(width) : text.left(width - 1) + QChar(0x2026);
}
} // namespace

ProgressDisplay::ProgressDisplay(bool terminal) : m_terminal(terminal), m_out(stdout)
{
    // The timer starts here, so an unforced redraw within the first 100 ms is skipped.
    m_sinceDraw.start();
}

void ProgressDisplay::add(qint64 id, const QString &label)
{
    m_order.append(id);
    m_rows.insert(id, Row{label, QStringLiteral("queued"), 0});
    if (m_terminal)
        redraw(true);
    else
        printLine(id);
}

void ProgressDisplay::setLabel(qint64 id, const QString &label)
{
    if (label.isEmpty() || m_rows[id].label == label)
        return;
    m_rows[id].label = label;
    if (m_terminal)
        redraw();
}

void ProgressDisplay::setProgress(qint64 id, double percent)
{
    Row &row = m_rows[id];
    // Off a terminal a line is printed only when the percent crosses into a new 10% step. 12 to 18
    // stays quiet, 18 to 21 prints, and the value is stored either way.
    if (!m_terminal && int(percent / 10) == int(row.percent / 10)) {
        row.percent = percent;
        return;
    }
    row.percent = percent;
    if (m_terminal)
        redraw();
    else
        printLine(id);
}

void ProgressDisplay::setStatus(qint64 id, const QString &status)
{
    Row &row = m_rows[id];
    if (row.status == status)
        return;
    row.status = status;
    if (m_terminal)
        redraw(true);
    else
        printLine(id);
}

void ProgressDisplay::printLine(qint64 id)
{
    const Row &row = m_rows[id];
    m_out << QStringLiteral("[%1] %2 %3% %4").arg(id).arg(row.status).arg(row.percent, 0, 'f', 1).arg(row.label)
          << Qt::endl;
}

// Unforced redraws are held to one per 100 ms. The cursor moves up by the rows drawn last time,
// and every row is rewritten with its line cleared first. Rows added since the last draw land on
// new lines below.
void ProgressDisplay::redraw(bool force)
{
    if (!force && m_sinceDraw.elapsed() < kRedrawIntervalMs)
        return;
    m_sinceDraw.restart();
    if (m_drawnRows > 0)
        m_out << QStringLiteral("\x1b[%1A").arg(m_drawnRows);
    for (qint64 id : m_order) {
        const Row &row = m_rows[id];
        m_out << QStringLiteral("\r\x1b[2K%1 %2 %3% %4  %5\n")
                     .arg(id, 4)
                     .arg(bar(row.percent))
                     .arg(row.percent, 5, 'f', 1)
                     .arg(row.status.leftJustified(11), shortened(row.label, 40));
    }
    m_drawnRows = int(m_order.size());
    m_out.flush();
}

void ProgressDisplay::finish()
{
    if (m_terminal)
        redraw(true);
    m_out.flush();
}
