// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/VideoInfo.h"

#include <QAbstractListModel>
#include <QList>
#include <QVector>

// The entries of a playlist for the selection dialog, with the selection in the order the
// user made it. An entry without a link cannot be downloaded: it is shown disabled and
// cannot be chosen. The entries themselves never change; later pages are appended.
class PlaylistEntryModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        artistsRole = Qt::UserRole + 1, // the artists joined with "-"
        thumbnailUrlRole,               // the last thumbnail's address, or empty
        hasLinkRole,
    };

    explicit PlaylistEntryModel(QObject *parent = nullptr);

    void appendEntries(const QList<VideoInfo> &entries);
    const QList<VideoInfo> &entries() const { return m_entries; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    bool canSelect(int row) const;
    bool isSelected(int row) const;
    // Turning an entry on appends it to the selection; turning it off takes it out.
    void setSelected(int row, bool selected);
    void toggle(int row);
    // How many entries can be chosen, and whether every one of them is.
    int selectableCount() const { return m_selectable; }
    bool allSelected() const;
    // All chosen: none is; otherwise every entry that can be chosen, in playlist order.
    void toggleSelectAll();
    // The chosen entries, in the order they were chosen.
    QList<VideoInfo> selection() const;
    const QList<int> &selectedRows() const { return m_order; }

Q_SIGNALS:
    void selectionChanged();

private:
    void notifyRow(int row);

    QList<VideoInfo> m_entries;
    QVector<bool> m_selected;
    QList<int> m_order;
    int m_selectable = 0;
};
