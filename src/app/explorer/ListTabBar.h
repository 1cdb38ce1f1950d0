// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// The header of a folder's list: a back button and the folder's path for a folder inside
// another, and "Recent downloaded" or the number of entries at the other end.
class ListTabBar final : public QWidget
{
    Q_OBJECT
public:
    explicit ListTabBar(QWidget *parent = nullptr);

    // `path` empty: no back button and no path.
    void setPath(const QString &path, bool showBack);
    // The right end: "Recent downloaded" in the Download folder, else "Total: N".
    void setCount(bool downloadFolder, qsizetype total);

    QToolButton *backButton() const { return m_back; }
    QString pathText() const { return m_fullPath; }
    QString countText() const;

Q_SIGNALS:
    void backPressed();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elidePath();

    QToolButton *m_back;
    QLabel *m_path;
    QLabel *m_count;
    QString m_fullPath;
};
