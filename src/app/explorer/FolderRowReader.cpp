// SPDX-License-Identifier: GPL-3.0-or-later
#include "explorer/FolderRowReader.h"

#include "services/FolderEntries.h"
#include "widgets/FolderListModel.h"

#include <QDebug>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {
// Rows read for the first frame: more than a screen holds.
constexpr int kFirstRows = 2 * FolderListModel::pageSize;
// The rest is read after the first paint, or after this long in any case (a list too small
// to paint).
constexpr int kRestLatestMs = 200;
} // namespace

FolderRowReader::FolderRowReader(LibraryStore &store, FolderListModel &model, QWidget *viewport,
                                 std::function<qint64()> folderId, std::function<QString()> searchText, QObject *parent)
    : QObject(parent), m_store(store), m_model(model), m_viewport(viewport), m_folderId(std::move(folderId)),
      m_searchText(std::move(searchText))
{
}

void FolderRowReader::readAll()
{
    try {
        const FolderEntries entries = FolderEntries::read(m_store, m_folderId(), m_searchText());
        m_model.setEntries(entries.fileIds, entries.folders);
        m_allRowsRead = true;
    } catch (const std::exception &error) {
        // Read on a change of the library, which nobody here asked for: the rows stay as
        // they are until the next change reads them.
        qWarning() << "Cannot read the folder's rows:" << error.what();
    }
    Q_EMIT rowsRead();
}

void FolderRowReader::readInSteps(bool shown)
{
    if (m_allRowsRead)
        return;
    if (!shown) {
        readAll();
        return;
    }
    const QString search = m_searchText();
    try {
        const FolderEntries entries = FolderEntries::read(m_store, m_folderId(), search, kFirstRows);
        m_model.setEntries(entries.fileIds, entries.folders);
        // A search or a short list was read whole.
        m_allRowsRead = !search.isEmpty() || entries.fileIds.size() < kFirstRows;
    } catch (const std::exception &error) {
        qWarning() << "Cannot read the folder's first rows:" << error.what();
    }
    Q_EMIT rowsRead();
    if (m_allRowsRead)
        return;
    m_viewport->installEventFilter(this);
    QTimer::singleShot(kRestLatestMs, this, &FolderRowReader::readRest);
}

void FolderRowReader::readRest()
{
    m_viewport->removeEventFilter(this);
    if (m_allRowsRead || m_readingSteps)
        return;
    if (m_model.fileCount() == 0) {
        readAll();
        return;
    }
    m_readingSteps = true;
    readNextStep();
}

void FolderRowReader::readNextStep()
{
    // A read of the whole list (another folder, a change of what it lists) ends the steps.
    if (m_allRowsRead) {
        m_readingSteps = false;
        return;
    }
    QList<qint64> ids;
    try {
        ids = FolderEntries::readFilesAfter(m_store, m_folderId(), m_model.fileIds().constLast(), rowsPerStep);
    } catch (const std::exception &error) {
        // The rows stay as they are until the next change of the library reads them.
        qWarning() << "Cannot read the folder's next rows:" << error.what();
        m_readingSteps = false;
        return;
    }
    // Appended below the rows read so far: the view keeps its scroll position and selection.
    m_model.appendFiles(ids);
    if (ids.size() < rowsPerStep) {
        m_allRowsRead = true;
        m_readingSteps = false;
    } else {
        QTimer::singleShot(0, this, &FolderRowReader::readNextStep);
    }
}

bool FolderRowReader::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_viewport && event->type() == QEvent::Paint && !m_allRowsRead)
        QTimer::singleShot(0, this, &FolderRowReader::readRest);
    return QObject::eventFilter(watched, event);
}
