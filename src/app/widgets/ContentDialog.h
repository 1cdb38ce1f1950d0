// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class CustomTextButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// The look of the application's dialogs: a panel without window decorations, a
// title, a body, and a bar of buttons of equal width along the bottom. Show it with open():
// it is modal to its window without a nested event loop; Escape closes it.
class ContentDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ContentDialog(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    QVBoxLayout *body() const { return m_body; }
    // Adds a button to the bottom bar, left to right; an accent button is filled with the
    // accent colour and has white text.
    CustomTextButton *addButton(const QString &text, bool accent = false);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    QLabel *m_title;
    QVBoxLayout *m_body;
    QWidget *m_footer;
    QHBoxLayout *m_buttons;
};
