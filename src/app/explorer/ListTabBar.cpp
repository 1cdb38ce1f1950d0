// SPDX-License-Identifier: GPL-3.0-or-later
#include "explorer/ListTabBar.h"

#include "base/Localization.h"
#include "widgets/SvgIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

ListTabBar::ListTabBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ListTabBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 20, 6);
    row->setSpacing(8);
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("BackButton"));
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    // The back button stays hidden until setPath asks for it.
    m_back->setIcon(SvgIcon::icon(QStringLiteral("assets/svg/ic_back.svg"), palette().color(QPalette::WindowText), 18));
    m_back->hide();
    row->addWidget(m_back);
    m_path = new QLabel(this);
    m_path->setObjectName(QStringLiteral("FolderPath"));
    QFont pathFont = m_path->font();
    pathFont.setPixelSize(15);
    pathFont.setWeight(QFont::DemiBold);
    m_path->setFont(pathFont);
    m_path->setMinimumWidth(40);
    // With the Ignored width policy, a long path cannot widen the bar. The label takes whatever
    // width the stretch leaves it, and elidePath fits the text to that width.
    m_path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_path, 1);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("ListCount"));
    m_count->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(m_count);
    connect(m_back, &QToolButton::clicked, this, &ListTabBar::backPressed);
}

void ListTabBar::setPath(const QString &path, bool showBack)
{
    // The full path is kept apart because the label shows only an elided copy; pathText and the
    // tooltip use the full one.
    m_fullPath = path;
    m_back->setVisible(showBack);
    // Set with every folder shown, so a new language reaches it too.
    m_back->setToolTip(l10n().back());
    m_back->setAccessibleName(l10n().back());
    m_path->setToolTip(path);
    m_path->setAccessibleName(path);
    elidePath();
}

void ListTabBar::setCount(bool downloadFolder, qsizetype total)
{
    // Outside the Download folder this reads as, for example, "Total: 42" when `total` is 42.
    m_count->setText(downloadFolder ? l10n().recentDownloaded()
                                    : l10n().total() + QStringLiteral(": ") + QString::number(total));
    m_count->setAccessibleName(m_count->text());
}

QString ListTabBar::countText() const
{
    return m_count->text();
}

void ListTabBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width changes how much of the path fits, so the label's text is cut again.
    elidePath();
}

void ListTabBar::elidePath()
{
    QString oneLine = m_fullPath;
    // Line breaks become spaces so the path elides as one line. qMax keeps the width from going
    // negative before the label has been laid out.
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_path->setText(m_path->fontMetrics().elidedText(oneLine, Qt::ElideRight, qMax(0, m_path->width())));
}
