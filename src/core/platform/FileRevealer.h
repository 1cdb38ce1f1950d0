// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

// Shows a file in the system's file manager, selected. Each operating system has its own
// implementation under src/platform/.
class FileRevealer
{
public:
    virtual ~FileRevealer() = default;
    // Completes when the request was handed to the file manager; throws when nothing could
    // show the file.
    virtual QCoro::Task<void> reveal(const QString &path) = 0;
};

std::unique_ptr<FileRevealer> createFileRevealer();
