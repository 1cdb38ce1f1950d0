// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/DownloadButton.h"

#include "base/Localization.h"
#include "widgets/SvgIcon.h"

// Builds the accent download button with a white 20-pixel download icon and a 40-pixel minimum
// height. retranslate sets its label from the current language and can be called again whenever
// the language changes.
DownloadButton::DownloadButton(QWidget *parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("AccentButton"));
    setMinimumHeight(40);
    setCursor(Qt::PointingHandCursor);
    setIcon(SvgIcon::icon(QStringLiteral("assets/svg/ic_download_file.svg"), Qt::white, 20));
    retranslate();
}

void DownloadButton::retranslate()
{
    setText(l10n().downloadFiles());
}
