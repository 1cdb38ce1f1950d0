// SPDX-License-Identifier: GPL-3.0-or-later
#include "explorer/PlaylistEntryModel.h"

namespace {
bool hasLink(const VideoInfo &entry)
{
    // An entry has a link only when its address is there and not empty.
    return entry.url && !entry.url->isEmpty();
}
} // namespace

PlaylistEntryModel::PlaylistEntryModel(QObject *parent) : QAbstractListModel(parent) {}

void PlaylistEntryModel::appendEntries(const QList<VideoInfo> &entries)
{
    if (entries.isEmpty())
        return;
    const int first = int(m_entries.size());
    // The new rows follow the old ones: with 3 entries and 2 added, rows 3 to 4 are announced.
    beginInsertRows({}, first, first + int(entries.size()) - 1);
    m_entries.append(entries);
    // New rows start unticked, since resize fills them with false.
    m_selected.resize(m_entries.size());
    for (const VideoInfo &entry : entries)
        m_selectable += hasLink(entry) ? 1 : 0;
    endInsertRows();
    // More entries to choose: "all chosen" may no longer hold.
    Q_EMIT selectionChanged();
}

int PlaylistEntryModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: no index has children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant PlaylistEntryModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const VideoInfo &entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return entry.title.value_or(QString());
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole: {
        QString text = entry.title.value_or(QString());
        if (!entry.artists.isEmpty())
            text += QStringLiteral(" — ") + entry.artists.join(QLatin1Char('-'));
        return text;
    }
    case Qt::CheckStateRole:
        return isSelected(index.row()) ? Qt::Checked : Qt::Unchecked;
    case artistsRole:
        return entry.artists.join(QLatin1Char('-'));
    case thumbnailUrlRole:
        // The picture comes from the last thumbnail of the list; no thumbnail, or one without an
        // address, gives an empty string.
        return entry.thumbnails.isEmpty() ? QString() : entry.thumbnails.constLast().url.value_or(QString());
    case hasLinkRole:
        return hasLink(entry);
    default:
        return {};
    }
}

bool PlaylistEntryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the check state of a valid row with a link can be set; anything else returns false and
    // changes nothing.
    if (role != Qt::CheckStateRole || !checkIndex(index, CheckIndexOption::IndexIsValid) || !canSelect(index.row()))
        return false;
    setSelected(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

Qt::ItemFlags PlaylistEntryModel::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    // Without a link there is nothing to download: shown, but disabled.
    if (!canSelect(index.row()))
        return Qt::ItemNeverHasChildren;
    // Rows with a link can be enabled, selected and ticked; rows without one get none of these
    // flags.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

bool PlaylistEntryModel::canSelect(int row) const
{
    return row >= 0 && row < m_entries.size() && hasLink(m_entries.at(row));
}

bool PlaylistEntryModel::isSelected(int row) const
{
    // Rows outside the range read as not ticked.
    return row >= 0 && row < m_selected.size() && m_selected.at(row);
}

void PlaylistEntryModel::setSelected(int row, bool selected)
{
    // Setting the state a row already has does nothing, so m_order never holds a row twice and no
    // signal goes out.
    if (!canSelect(row) || isSelected(row) == selected)
        return;
    m_selected[row] = selected;
    // m_order keeps the rows in the order they were ticked; selection() returns them in that
    // order.
    if (selected)
        m_order.append(row);
    else
        m_order.removeOne(row);
    notifyRow(row);
    Q_EMIT selectionChanged();
}

void PlaylistEntryModel::toggle(int row)
{
    setSelected(row, !isSelected(row));
}

bool PlaylistEntryModel::allSelected() const
{
    // With no row that can be ticked, "all chosen" is false, so toggleSelectAll then ticks again
    // rather than clearing.
    return m_selectable > 0 && m_order.size() == m_selectable;
}

void PlaylistEntryModel::toggleSelectAll()
{
    // When all are ticked, everything is cleared; otherwise every row with a link is ticked, and
    // m_order is rebuilt in row order.
    const bool clear = allSelected();
    m_order.clear();
    for (int row = 0; row < m_entries.size(); ++row) {
        m_selected[row] = !clear && canSelect(row);
        if (m_selected[row])
            m_order.append(row);
    }
    if (!m_entries.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_entries.size()) - 1), {Qt::CheckStateRole});
    Q_EMIT selectionChanged();
}

QList<VideoInfo> PlaylistEntryModel::selection() const
{
    QList<VideoInfo> chosen;
    chosen.reserve(m_order.size());
    // Entries come in tick order, not in the playlist's order.
    for (int row : m_order)
        chosen.append(m_entries.at(row));
    return chosen;
}

void PlaylistEntryModel::notifyRow(int row)
{
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, {Qt::CheckStateRole});
}
