// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CliCommand.h"

#include <utility>

// A command on one record, `lumora NAME ID`: the arguments and the help are read here, the
// command gets a well-formed id.
class RecordCommand : public CliCommand
{
public:
    QCoro::Task<int> run(QStringList arguments) final;

protected:
    RecordCommand(CliContext &context, QString name, QString description)
        : CliCommand(context), m_name(std::move(name)), m_description(std::move(description))
    {
    }
    virtual QCoro::Task<int> runOn(qint64 id) = 0;

private:
    QString m_name;
    QString m_description;
};
