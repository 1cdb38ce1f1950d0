// SPDX-License-Identifier: GPL-3.0-or-later
#include "explorer/DropDownChooseFormat.h"

#include "base/Localization.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
QRadioButton *entry(const QString &name, QWidget *parent)
{
    // Entry names are shown in upper case.
    auto *button = new QRadioButton(name.toUpper(), parent);
    button->setObjectName(QStringLiteral("FormatEntry"));
    button->setCursor(Qt::PointingHandCursor);
    // Marks are set by the flyout, so the two columns never hold two marks.
    button->setAutoExclusive(false);
    return button;
}
} // namespace

// Either format may start out empty, and an empty one leaves its column without a mark.
DropDownChooseFormat::DropDownChooseFormat(const SettingDownloadMapper &config, QWidget *parent)
    : QWidget(parent), m_videoFormat(config.vFormat), m_audioFormat(config.aFormat)
{
    setObjectName(QStringLiteral("DropDownChooseFormat"));
    setMinimumWidth(minimumFlyoutWidth);
    // Round marks that read on light and dark panels alike.
    setStyleSheet(QStringLiteral("QRadioButton#FormatEntry { padding: 3px 0px; }"
                                 "QRadioButton#FormatEntry::indicator { width: 10px; height: 10px; border-radius: 7px;"
                                 " border: 2px solid #83899F; background: transparent; }"
                                 "QRadioButton#FormatEntry::indicator:checked { width: 6px; height: 6px;"
                                 " border: 4px solid #8522FB; background: white; }"
                                 "QRadioButton#FormatEntry:focus { color: #8522FB; }"));
    // One entry per member; choosing it closes the flyout, reports it and marks it alone.
    const auto addEntries = [this](const auto &members, QList<QAbstractButton *> &entries, auto choose) {
        for (const auto &member : members) {
            QRadioButton *button = entry(QString::fromLatin1(member.name), this);
            const auto format = member.member;
            // The order is: the flyout is asked to close, then the choice is reported and stored,
            // then the marks are redrawn.
            connect(button, &QRadioButton::clicked, this, [this, format, choose] {
                Q_EMIT closeRequested();
                choose(format);
                mark();
            });
            entries.append(button);
        }
    };
    addEntries(OptionEnum<VideoFormat>::members, m_videoEntries, [this](VideoFormat format) {
        Q_EMIT videoFormatChosen(format);
        m_videoFormat = format;
        // Choosing a video format clears the audio choice, and the reverse below, so after a click
        // only one column holds a mark.
        m_audioFormat.reset();
    });
    addEntries(OptionEnum<AudioFormat>::members, m_audioEntries, [this](AudioFormat format) {
        Q_EMIT audioFormatChosen(format);
        m_audioFormat = format;
        m_videoFormat.reset();
    });
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(column(l10n().videoFormat(), m_videoEntries), 1);
    row->addWidget(column(l10n().audioFormat(), m_audioEntries), 1);
    // The initial marks follow the config's values as they were given.
    mark();
}

QWidget *DropDownChooseFormat::column(const QString &heading, const QList<QAbstractButton *> &entries)
{
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Each column has a fixed 300-pixel height and scrolls only vertically when the entries do not
    // fit.
    scroll->setFixedHeight(columnHeight);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *inner = new QWidget(scroll);
    inner->setAutoFillBackground(false);
    auto *list = new QVBoxLayout(inner);
    list->setContentsMargins(4, 0, 4, 0);
    list->setSpacing(4);
    auto *title = new QLabel(heading, inner);
    title->setObjectName(QStringLiteral("FormatColumnHeading"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setWordWrap(true);
    list->addWidget(title);
    for (QAbstractButton *button : entries) {
        // The buttons created in the constructor are reparented into the column's inner widget,
        // and the heading becomes their accessible description.
        button->setParent(inner);
        button->setAccessibleDescription(heading);
        list->addWidget(button);
    }
    list->addStretch(1);
    scroll->setWidget(inner);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAccessibleName(heading);
    return scroll;
}

void DropDownChooseFormat::mark()
{
    for (int i = 0; i < m_videoEntries.size(); ++i)
        m_videoEntries.at(i)->setChecked(m_videoFormat && optionIndex(*m_videoFormat) == i);
    for (int i = 0; i < m_audioEntries.size(); ++i)
        m_audioEntries.at(i)->setChecked(m_audioFormat && optionIndex(*m_audioFormat) == i);
}

QAbstractButton *DropDownChooseFormat::videoEntry(VideoFormat format) const
{
    // value() returns a null pointer for an index that is out of range.
    return m_videoEntries.value(optionIndex(format));
}

QAbstractButton *DropDownChooseFormat::audioEntry(AudioFormat format) const
{
    return m_audioEntries.value(optionIndex(format));
}
