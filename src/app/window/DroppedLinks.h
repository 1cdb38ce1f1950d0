// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QMimeData;

// What a drop onto the window brings as links.
namespace DroppedLinks {
// A web link, cleaned as the paste control cleans it; empty when the data holds none.
QString single(const QMimeData *data);
// Several http or https links (as links or as text): the text, offered as a batch; empty
// otherwise.
QString several(const QMimeData *data);
} // namespace DroppedLinks
