// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/DownloadFolderCard.h"

#include "base/Localization.h"
#include "data/StorageService.h"
#include "pages/PageLayout.h"
#include "services/FileService.h"
#include "widgets/SvgIcon.h"

#include <QBoxLayout>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {
// Why downloads cannot go into `folder`, in the language in force; empty when they can.
QString folderProblemText(const QString &folder)
{
    // folderProblem fills systemReason, and only the notWritable text uses it.
    QString systemReason;
    switch (FileService::folderProblem(folder, &systemReason)) {
    case FileService::FolderProblem::none:
        return {};
    case FileService::FolderProblem::missing:
        return l10n().folderDoesNotExist();
    case FileService::FolderProblem::notAFolder:
        return l10n().notAFolder();
    case FileService::FolderProblem::notWritable:
        return l10n().folderNotWritable().arg(systemReason);
    }
    // Reached only for a value outside the listed cases; it is treated as no problem.
    return {};
}
} // namespace

DownloadFolderCard::DownloadFolderCard(StorageService &storage, FileService &files, const VisualTheme &theme,
                                       QWidget *parent)
    : QWidget(parent), m_storage(storage), m_files(files)
{
    setObjectName(QStringLiteral("DownloadFolderCard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The card sits in a margin-less outer layout, so the frame fills the whole widget.
    QFrame *frame = PageLayout::card(theme, this);
    outer->addWidget(frame);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    column->addWidget(PageLayout::cardCaption(l10n().downloadPath(), theme, frame));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_browse = new QPushButton(SvgIcon::icon(QStringLiteral("assets/svg/ic_folder.svg"), Qt::white, 18),
                               l10n().browse(), frame);
    m_browse->setObjectName(QStringLiteral("AccentButton"));
    m_browse->setAccessibleName(l10n().browse());
    m_browse->setAccessibleDescription(l10n().downloadPath());
    connect(m_browse, &QPushButton::clicked, this, &DownloadFolderCard::openFolderPicker);
    row->addWidget(m_browse);
    m_path = new QLabel(frame);
    m_path->setObjectName(QStringLiteral("DownloadPath"));
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // An ignored horizontal policy keeps a long path from widening the card; elidePath cuts the
    // text to the width it is given instead.
    m_path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_path, 1);
    // The filter re-elides the path on every resize of the label.
    m_path->installEventFilter(this);
    column->addLayout(row);
    m_folderProblem = new QLabel(frame);
    m_folderProblem->setObjectName(QStringLiteral("FolderProblem"));
    m_folderProblem->setWordWrap(true);
    m_folderProblem->setStyleSheet(QStringLiteral("color: #D13438;"));
    m_folderProblem->hide();
    column->addWidget(m_folderProblem);

    // The folder in force may have gone since it was chosen (removed, unplugged, read-only).
    const QString problem = folderProblemText(m_files.baseDir());
    // At start, a problem is shown inside the "downloads cannot go here" sentence. The folder
    // shown is still the one in force.
    showFolder(problem.isEmpty() ? QString() : l10n().downloadsCannotGoHere().arg(problem));
}

bool DownloadFolderCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_path && event->type() == QEvent::Resize)
        elidePath();
    return QWidget::eventFilter(watched, event);
}

void DownloadFolderCard::openFolderPicker()
{
    // m_folderDialog becomes null once the dialog closes, because it deletes itself on close. A
    // second Browse while it is open only brings it to the front.
    if (m_folderDialog) {
        m_folderDialog->raise();
        return;
    }
    // The system's picker, without blocking the window.
    m_folderDialog = new QFileDialog(this, l10n().downloadPath(), m_files.baseDir());
    m_folderDialog->setFileMode(QFileDialog::Directory);
    m_folderDialog->setOption(QFileDialog::ShowDirsOnly);
    m_folderDialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_folderDialog, &QFileDialog::fileSelected, this, &DownloadFolderCard::applyFolder);
    // open() shows the dialog window-modal and returns at once; applyFolder runs when a folder is
    // selected.
    m_folderDialog->open();
}

void DownloadFolderCard::applyFolder(const QString &path)
{
    // Relative input is made absolute and cleaned, so "/a/b/../c/" becomes "/a/c".
    const QString folder = QDir::cleanPath(QDir(path).absolutePath());
    QString problem;
    try {
        // The folder is created first and checked after, so a folder just made is still tested for
        // writing. A failed creation throws, and the user is shown a generic text while the
        // system's message goes to the log.
        m_files.createDirectory(folder);
        problem = folderProblemText(folder);
    } catch (const std::exception &error) {
        qWarning().noquote() << QString::fromUtf8(error.what());
        problem = l10n().folderCannotBeCreated();
    }
    // On any problem the setting is left as it was. showFolder then shows the folder still in
    // force, with the chosen one named in the message.
    if (!problem.isEmpty()) {
        showFolder(l10n().cannotUseFolder().arg(folder, problem));
        return;
    }
    m_storage.setPathDonwload(folder);
    // showFolder reads the folder back from the file service rather than using `folder`.
    showFolder();
}

void DownloadFolderCard::showFolder(const QString &message)
{
    // m_folder always comes from the file service, so the label shows what is in force and not
    // what was last picked.
    m_folder = m_files.baseDir();
    m_path->setToolTip(m_folder);
    m_path->setAccessibleName(m_folder);
    elidePath();
    m_folderProblem->setText(message);
    m_folderProblem->setAccessibleName(message);
    m_folderProblem->setVisible(!message.isEmpty());
}

// The width has a floor of 80 because before layout the label can be 0 wide, which would cut the
// path down to just the ellipsis.
void DownloadFolderCard::elidePath()
{
    // One line, cut with an ellipsis; the whole path is in the tooltip.
    m_path->setText(m_path->fontMetrics().elidedText(m_folder, Qt::ElideRight, qMax(m_path->width(), 80)));
}
