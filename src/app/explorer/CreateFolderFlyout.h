// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;
class QLineEdit;

// The content of the create-folder flyout: the logo with "Lumora", the name field under
// "Playlist name" or "Collection name", and "Cancel" and "create". "create" hands the name
// over and empties the field; Enter hands it over and keeps it.
class CreateFolderFlyout final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int flyoutWidth = 400;

    CreateFolderFlyout(bool playlist, const QString &text, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QAbstractButton *cancelButton() const { return m_cancel; }
    QAbstractButton *createButton() const { return m_create; }
    QLabel *label() const { return m_label; }
    // A button or Enter answered (the flyout closes with that answer).
    bool isHandled() const { return m_handled; }

Q_SIGNALS:
    // The folder to make; `keepText` when the field keeps what was typed (Enter).
    void createRequested(const QString &name, bool keepText);
    // The field's text when the flyout closes without making a folder.
    void cancelled(const QString &text);

private:
    QLineEdit *m_name;
    QLabel *m_label;
    QAbstractButton *m_cancel;
    QAbstractButton *m_create;
    bool m_handled = false;
};
