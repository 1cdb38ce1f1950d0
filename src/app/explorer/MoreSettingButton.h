// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>

// "More Setting" and a drop-down arrow, in white on the banner; it anchors the
// more-settings flyout.
class MoreSettingButton final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit MoreSettingButton(QWidget *parent = nullptr);
    void retranslate();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
