// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "util/LinkBatch.h"
#include "widgets/ContentDialog.h"

class CustomTextButton;
class QListView;
class QLabel;

// Offers the links of a pasted or dropped text at once: "Download N links" with the current
// options, or "Cancel". The links are listed in the order they come, and those that are not
// http or https under a heading of their own: they are never run.
class BatchDownloadDialog final : public ContentDialog
{
    Q_OBJECT
public:
    explicit BatchDownloadDialog(LinkBatch batch, QWidget *parent = nullptr);

    const LinkBatch &batch() const { return m_batch; }
    QListView *linkList() const { return m_links; }
    // None when every link can be downloaded.
    QListView *skippedList() const { return m_skipped; }
    CustomTextButton *downloadButton() const { return m_download; }
    CustomTextButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    // The user chose to download them: the links, in order.
    void downloadRequested(const QStringList &links);

private:
    QListView *listOf(const QStringList &texts, const QString &name);

    LinkBatch m_batch;
    QListView *m_links;
    QListView *m_skipped = nullptr;
    CustomTextButton *m_download;
    CustomTextButton *m_cancel;
};
