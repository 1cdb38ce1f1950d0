// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/BatchDownloadDialog.h"

#include "base/Localization.h"
#include "widgets/CustomTextButton.h"

#include <QLabel>
#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>

BatchDownloadDialog::BatchDownloadDialog(LinkBatch batch, QWidget *parent)
    : ContentDialog(parent), m_batch(std::move(batch))
{
    setObjectName(QStringLiteral("BatchDownloadDialog"));
    // The title, the main button and its accessible name share one text, with the link count
    // filled in by arg().
    const QString action = l10n().downloadLinks().arg(m_batch.links.size());
    setTitle(action);
    m_links = listOf(m_batch.links, action);
    m_links->setObjectName(QStringLiteral("BatchLinkList"));
    // Stretch 3 against 1 for the skipped list: when both lists show, the links get three quarters
    // of the spare height.
    body()->addWidget(m_links, 3);
    // The skipped heading and list are built only when something was skipped; otherwise m_skipped
    // stays null.
    if (!m_batch.skipped.isEmpty()) {
        auto *heading = new QLabel(l10n().skippedNotWebLinks(), this);
        heading->setObjectName(QStringLiteral("BatchSkippedHeading"));
        body()->addWidget(heading);
        m_skipped = listOf(m_batch.skipped, l10n().skippedNotWebLinks());
        m_skipped->setObjectName(QStringLiteral("BatchSkippedList"));
        body()->addWidget(m_skipped, 1);
    }
    m_download = addButton(action, true);
    m_download->setAccessibleName(action);
    // With no web links the button is disabled, so an empty list is never emitted.
    m_download->setEnabled(!m_batch.links.isEmpty());
    m_cancel = addButton(l10n().cancel());
    m_cancel->setAccessibleName(l10n().cancel());
    // The stored links are emitted, in their given order, before accept() closes the dialog.
    connect(m_download, &CustomTextButton::clicked, this, [this] {
        Q_EMIT downloadRequested(m_batch.links);
        accept();
    });
    connect(m_cancel, &CustomTextButton::clicked, this, &QDialog::reject);
    resize(620, 420);
    m_download->setFocus();
}

QListView *BatchDownloadDialog::listOf(const QStringList &texts, const QString &name)
{
    auto *view = new QListView(this);
    // The model is parented to the view and goes away with it.
    view->setModel(new QStringListModel(texts, view));
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setUniformItemSizes(true);
    // Long links are cut in the middle, so both the host and the end stay readable.
    view->setTextElideMode(Qt::ElideMiddle);
    view->setAccessibleName(name);
    return view;
}
