// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>

// "Paste" and the paste icon on a small box at the start of the link field.
class PasteButton final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit PasteButton(QWidget *parent = nullptr);
    // Takes the texts of the language now chosen.
    void retranslate();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
