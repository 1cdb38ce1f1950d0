// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/YdlFile.h"

#include <QString>

// How `lumora` names a record's state and title.
namespace RecordText {
// "downloading", "paused", …; "unknown" for a value no status has.
QString statusName(qint64 status);
// The status as the user should read it: a download left running by a program that ended is
// "paused" (it resumes like one); one that another program runs keeps its status.
QString shownStatus(const YdlFile &file, bool ownedElsewhere);
// The title the window shows too, else the link.
QString title(const YdlFile &file);
} // namespace RecordText
