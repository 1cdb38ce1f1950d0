// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RecordCommand.h"

// `lumora remove ID`: the record, its unfinished work and its downloaded file.
class RemoveCommand final : public RecordCommand
{
public:
    explicit RemoveCommand(CliContext &context)
        : RecordCommand(context, QStringLiteral("remove"),
                        QStringLiteral("Removes a record from the library with its downloaded file (or its unfinished work)."))
    {
    }

protected:
    QCoro::Task<int> runOn(qint64 id) override;
};
