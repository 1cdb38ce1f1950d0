// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The parts of a folder list row that react to the pointer or that have a tooltip.
enum class FolderListRowPart {
    none,   // outside the row
    row,    // the row itself: opens it
    title,  // the title (tooltip: the whole title)
    info,   // the info line (tooltip: the whole error of a failed download)
    pause,  // stops a running download
    resume, // runs a paused download again
    retry,  // runs a paused or failed download again
    remove, // deletes the record
    more,   // the row's menu
    failureAction, // what fixes a failed download (FailureAction)
    details,       // shows and copies the raw message of a failed download
};
