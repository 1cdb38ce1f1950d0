// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RecordCommand.h"

// `lumora resume ID`: runs a paused or failed download again.
class ResumeCommand final : public RecordCommand
{
public:
    explicit ResumeCommand(CliContext &context)
        : RecordCommand(context, QStringLiteral("resume"),
                        QStringLiteral("Resumes a paused or failed download."))
    {
    }

protected:
    QCoro::Task<int> runOn(qint64 id) override;
};
