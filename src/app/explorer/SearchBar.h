// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLineEdit;

// The bar above a folder's list with its search field; every edit filters the list at once.
class SearchBar final : public QWidget
{
    Q_OBJECT
public:
    explicit SearchBar(QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QString text() const;
    // Empties the field without announcing it.
    void clearQuietly();
    void retranslate();

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    QLineEdit *m_field;
    bool m_quiet = false;
};
