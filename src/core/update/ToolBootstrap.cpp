// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/ToolBootstrap.h"

#include "util/LogCategories.h"

#include <QDebug>
#include <QPointer>
#include <cmath>
#include <optional>

// Only stores the steps and callbacks; nothing runs until start() is called.
ToolBootstrap::ToolBootstrap(QList<ToolFetchStep> steps, std::function<QCoro::Task<void>()> finish,
                             std::function<void(bool)> onDone, QObject *parent)
    : QObject(parent), m_onDone(std::move(onDone)), m_steps(std::move(steps)), m_finish(std::move(finish))
{
}

// One name and URL pair per step, in the order the steps run.
QList<QPair<QString, QString>> ToolBootstrap::downloads() const
{
    QList<QPair<QString, QString>> list;
    for (const ToolFetchStep &step : m_steps)
        list.append({step.name, step.url});
    return list;
}

QCoro::Task<void> ToolBootstrap::start()
{
    // Emitted before the first step, so a view can show "0/N" at once.
    Q_EMIT changed();
    co_await handleDownload();
}

QCoro::Task<void> ToolBootstrap::handleDownload()
{
    // The object may be destroyed while a step is awaited, so every resumption checks self before
    // it touches a member.
    QPointer<ToolBootstrap> self(this);
    std::optional<QString> failure;
    try {
        for (const ToolFetchStep &step : std::as_const(m_steps)) {
            // Reset for each step, so the percentage counts each download from zero.
            m_progress = 0;
            // Captures self, not this, so progress that arrives after the object is gone is
            // dropped.
            ToolFetchStep::OnProgress onProgress = [self](qint64 received, qint64 total) {
                if (self)
                    self->showFetchProgress(received, total);
            };
            co_await step.run(onProgress);
            if (!self)
                co_return;
            // Counted only once the step has completed without throwing.
            ++m_doneCount;
            Q_EMIT changed();
        }
        m_error.clear();
    } catch (const std::exception &error) {
        // The first failing step ends the loop. Its message is kept instead of rethrown, so finish
        // and onDone still run.
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (m_finish) {
        try {
            co_await m_finish();
        } catch (const std::exception &error) {
            // An error from finish is only logged; it neither sets m_error nor stops onDone.
            qWarning() << "After fetching the tools:" << error.what();
        }
        if (!self)
            co_return;
    }
    if (failure) {
        qCDebug(lcUpdate).noquote() << QStringLiteral("download error: ") + *failure;
        m_error = *failure;
    }
    Q_EMIT changed();
    // Always false, on success and on failure alike; callers read error() to tell them apart.
    if (m_onDone)
        m_onDone(false);
}

void ToolBootstrap::showFetchProgress(qint64 received, qint64 total)
{
    const double x = total > 0 ? double(received) / double(total) : 0;
    // With total 1000, 995 received gives 0.995, which is shown as 1.0 (100%). A total of zero or
    // less shows 0.
    m_progress = x >= 0.99 ? 1.0 : x;
    Q_EMIT changed();
}

bool ToolBootstrap::unpacking() const
{
    // True while finish runs after the last step. With no steps, doneCount 0 equals total 0, but
    // progress 0 keeps this false.
    return m_progress >= 1.0 && m_doneCount == totalCountDownload();
}

bool ToolBootstrap::showsProgress() const
{
    // Always the negation of unpacking().
    return m_progress < 1.0 || m_doneCount < totalCountDownload();
}

QString ToolBootstrap::counterText() const
{
    // For example "2/3" after two of three steps.
    return QStringLiteral("%1/%2").arg(m_doneCount).arg(totalCountDownload());
}

QString ToolBootstrap::percentText() const
{
    // A progress of 0.456 is rounded to "46%".
    return QString::number(std::lround(m_progress * 100)) + QLatin1Char('%');
}
