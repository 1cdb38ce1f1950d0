// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/YdlFolder.h"

#include <stdexcept>
#include <string>

YdlFolderType folderTypeFromValue(qint64 value)
{
    // Only 0 through 6 are accepted, so the cast below always names a declared member; for
    // example, -1 or 7 throws.
    if (value < 0 || value > qint64(YdlFolderType::defaultFolder))
        throw std::invalid_argument("No YdlFolderType has the value " + std::to_string(value));
    return static_cast<YdlFolderType>(value);
}

YdlFolder::YdlFolder(QString imageUrl_, QString name_, qint64 type_, qint64 id_)
    : id(id_), name(std::move(name_)), imageUrl(std::move(imageUrl_)), type(type_)
{
}

void YdlFolder::addFile(qint64 fileId)
{
    // edit() is reached only when the list really changes, so adding a duplicate leaves the field
    // as it was.
    if (!m_files.get().contains(fileId))
        m_files.edit().append(fileId);
}

void YdlFolder::removeFile(qint64 fileId)
{
    if (m_files.get().contains(fileId))
        m_files.edit().removeAll(fileId);
}
