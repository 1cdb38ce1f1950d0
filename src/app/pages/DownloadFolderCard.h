// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/AppTheme.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

class FileService;
class QLabel;
class QPushButton;
class StorageService;

// The Setting page's download folder: the folder in force, Browse, and why a folder cannot be
// used. A folder chosen here is the setting at once; the library's files follow the setting.
class DownloadFolderCard final : public QWidget
{
    Q_OBJECT
public:
    DownloadFolderCard(StorageService &storage, FileService &files, const VisualTheme &theme,
                       QWidget *parent = nullptr);

    // The user picked a folder: created when missing; it takes effect only when downloads can
    // go there, otherwise the card says why and the folder in force stays.
    void applyFolder(const QString &path);

    QPushButton *browseButton() const { return m_browse; }
    QLabel *pathLabel() const { return m_path; }
    QLabel *folderProblemLabel() const { return m_folderProblem; }
    QFileDialog *folderDialog() const { return m_folderDialog; }
    QString shownFolder() const { return m_folder; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openFolderPicker();
    // The folder in force, and what is wrong (empty: nothing).
    void showFolder(const QString &message = {});
    void elidePath();

    StorageService &m_storage;
    FileService &m_files;
    QString m_folder;
    QPushButton *m_browse = nullptr;
    QLabel *m_path = nullptr;
    QLabel *m_folderProblem = nullptr;
    QPointer<QFileDialog> m_folderDialog;
};
