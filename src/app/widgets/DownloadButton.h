// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPushButton>

// The pane's accent button that leads to the Download folder.
class DownloadButton final : public QPushButton
{
    Q_OBJECT
public:
    explicit DownloadButton(QWidget *parent = nullptr);
    void retranslate();
};
