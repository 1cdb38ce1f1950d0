// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The links in a text that may hold many: pasted or dropped text, or a batch file. Links are
// separated by white space (any Unicode space, tab or line break: a no-break space, U+2028 and
// U+0085 too); punctuation that closes a sentence or encloses a link is not part of it. http
// and https links come in the order given, each once; links of any other scheme (javascript:,
// file:, ftp:, …) and http links that do not parse are skipped, never run. Words that are no link are ignored.
struct LinkBatch
{
    // Longer texts are no link anyone pasted on purpose.
    static constexpr int maxLinkLength = 8192;

    QStringList links;
    QStringList skipped;
    int repeated = 0; // links given again within the text, left out

    static LinkBatch parse(const QString &text);
    // More than one link to download: what the window offers as a batch.
    bool hasSeveralLinks() const { return links.size() > 1; }
};
