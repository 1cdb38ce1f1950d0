// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SettingDownloadMapper.h"

#include <QAbstractButton>

// The end of the link field: a thin divider, the chosen format in capitals (MP4, M4A, or
// FORMAT while none is chosen) and a drop-down arrow. Pressing it opens the format flyout.
class ButtonFormatDownload final : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int fixedWidth = 100;

    explicit ButtonFormatDownload(QWidget *parent = nullptr);
    void retranslate(const SettingDownloadMapper &config);
    // The label for the options: the video format, else the audio format, else "Format".
    static QString labelFor(const SettingDownloadMapper &config);
    void setConfig(const SettingDownloadMapper &config);

    QSize sizeHint() const override { return {fixedWidth, 32}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
