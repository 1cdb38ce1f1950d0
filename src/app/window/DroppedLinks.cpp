// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/DroppedLinks.h"

#include "explorer/LinkInputField.h"
#include "util/LinkBatch.h"
#include "util/LinkUtils.h"

#include <QMimeData>
#include <QStringList>
#include <QUrl>

// A URL list wins over text, and only its first URL is used.
QString DroppedLinks::single(const QMimeData *data)
{
    if (!data)
        return {};
    QString text;
    if (data->hasUrls() && !data->urls().isEmpty())
        text = data->urls().constFirst().toString();
    else if (data->hasText())
        text = data->text();
    // The text is cleaned before it is checked; text that does not pass validateUrl gives an empty
    // result.
    const QString link = LinkInputField::cleanLink(text);
    return validateUrl(link) ? link : QString();
}

// Two or more URLs are joined one per line, which LinkBatch parses as text; a single URL falls
// back to the text, if any.
QString DroppedLinks::several(const QMimeData *data)
{
    if (!data)
        return {};
    QString text;
    if (data->hasUrls() && data->urls().size() > 1) {
        QStringList links;
        for (const QUrl &url : data->urls())
            links.append(url.toString());
        text = links.join(QLatin1Char('\n'));
    } else if (data->hasText()) {
        text = data->text();
    }
    // The raw text is returned, not the parsed links, so the caller parses it again.
    return LinkBatch::parse(text).hasSeveralLinks() ? text : QString();
}
