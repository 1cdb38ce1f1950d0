// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class FolderListModel;
class LibraryStore;
class QWidget;

// Reads a folder's rows (its sub-folders and records, filtered by the search text) into the
// list's model. For a folder just opened: the first screen of rows for the first frame, then
// the rest in steps appended below once the rows are painted, so a folder of a hundred
// thousand records opens as fast as an empty one. A search, or a change of what the folder
// lists, reads the whole list at once.
class FolderRowReader final : public QObject
{
    Q_OBJECT
public:
    // After the first screen of rows, the rest of the list is read this many at a time, one
    // read per turn of the event loop, so that no step grows with the library.
    static constexpr int rowsPerStep = 4096;

    FolderRowReader(LibraryStore &store, FolderListModel &model, QWidget *viewport, std::function<qint64()> folderId,
                    std::function<QString()> searchText, QObject *parent = nullptr);

    // Reads the whole list again now.
    void readAll();
    // The first screen now and the rest in steps; a list that is not shown is read whole.
    void readInSteps(bool shown);

Q_SIGNALS:
    // A read replaced the rows (the page brings its header and buttons in line).
    void rowsRead();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readRest();
    void readNextStep();

    LibraryStore &m_store;
    FolderListModel &m_model;
    QWidget *m_viewport;
    std::function<qint64()> m_folderId;
    std::function<QString()> m_searchText;
    bool m_allRowsRead = false;
    bool m_readingSteps = false;
};
