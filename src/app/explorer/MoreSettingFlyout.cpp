// SPDX-License-Identifier: GPL-3.0-or-later
#include "explorer/MoreSettingFlyout.h"

#include "base/Localization.h"
#include "explorer/TimeInputField.h"
#include "widgets/ChoiceComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// One row of the cut: the label, the time boxes and the check box. A time other than
// 00:00:00 clears the check; ticking it puts the boxes back to 00.
void connectRow(MoreSettingFlyout *flyout, TimeInputField *field, QCheckBox *check,
                void (MoreSettingFlyout::*useChanged)(bool), void (MoreSettingFlyout::*timeChanged)(const QString &))
{
    // Only exactly "00:00:00" counts as the whole length. The use signal goes out before the time.
    // setChecked does not emit clicked, so ticking the box here does not run the handler below.
    QObject::connect(field, &TimeInputField::timeChanged, flyout,
                     [flyout, check, useChanged, timeChanged](const QString &time) {
                         const bool whole = time == QLatin1String("00:00:00");
                         Q_EMIT(flyout->*useChanged)(whole);
                         Q_EMIT(flyout->*timeChanged)(time);
                         check->setChecked(whole);
                     });
    // clicked(), not toggled(): only the user's own ticks count, not the ones that follow the time.
    QObject::connect(check, &QCheckBox::clicked, flyout, [flyout, field, check, useChanged](bool ticked) {
        check->setChecked(ticked);
        Q_EMIT(flyout->*useChanged)(ticked);
        // Unticking leaves the time boxes as they are; only a tick clears them.
        if (ticked)
            field->clear();
    });
}
} // namespace

// m_video is read once from the config and decides both which list is built and how
// onQualityChosen reads a choice back, for the flyout's whole life.
MoreSettingFlyout::MoreSettingFlyout(const SettingDownloadMapper &config, QWidget *parent)
    : QWidget(parent), m_video(config.dlVideo)
{
    setObjectName(QStringLiteral("MoreSettingFlyout"));
    setMinimumWidth(400);

    m_quality = new ChoiceComboBox(this);
    m_quality->setObjectName(QStringLiteral("QualityList"));
    // The width is a public constant, so code outside can know it.
    m_quality->setFixedWidth(qualityListWidth);
    if (m_video) {
        m_quality->setAccessibleName(l10n().videoQuality());
        // Each item shows the translated label, ": " and the option's value, and keeps the bare
        // value as its data; findData and onQualityChosen both work on that data.
        for (const auto &member : OptionEnum<VideoSize>::members)
            m_quality->addItem(l10n().videoQuality() + QStringLiteral(": ") + QString::fromLatin1(member.value),
                               QString::fromLatin1(member.value));
        // A stored value that is not in the list makes findData return -1, and the list then
        // starts with no current item.
        m_quality->setCurrentIndex(m_quality->findData(optionValue(config.vSize)));
    } else {
        m_quality->setAccessibleName(l10n().audioQuality());
        for (const auto &member : OptionEnum<AudioBitrate>::members)
            m_quality->addItem(l10n().audioQuality() + QStringLiteral(": ") + QString::fromLatin1(member.value),
                               QString::fromLatin1(member.value));
        m_quality->setCurrentIndex(m_quality->findData(optionValue(config.aBitrate)));
    }
    // activated fires only on a choice made in the list, also when the same item is chosen again,
    // and not for the setCurrentIndex calls above.
    connect(m_quality, &QComboBox::activated, this, &MoreSettingFlyout::onQualityChosen);

    // Each text is looked up once and used for both the field and its label.
    const QString from = l10n().convertFrom();
    const QString to = l10n().convertTo();
    m_start = new TimeInputField(config.startTime, from, this);
    m_end = new TimeInputField(config.endTime, to, this);
    m_startCheck = new QCheckBox(l10n().startOfVideo(), this);
    m_startCheck->setObjectName(QStringLiteral("StartOfVideo"));
    m_startCheck->setChecked(config.useStartTime);
    m_endCheck = new QCheckBox(l10n().endOfVideo(), this);
    m_endCheck->setObjectName(QStringLiteral("EndOfVideo"));
    m_endCheck->setChecked(config.useEndTime);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(2);
    auto *fromLabel = new QLabel(from + QStringLiteral(": "), this);
    auto *toLabel = new QLabel(to + QStringLiteral(": "), this);
    // The buddy ties each label to its time field.
    fromLabel->setBuddy(m_start);
    toLabel->setBuddy(m_end);
    auto *hint = new QLabel(l10n().timeHint(), this);
    hint->setObjectName(QStringLiteral("TimeHint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setForegroundRole(QPalette::PlaceholderText);
    grid->addWidget(fromLabel, 0, 0);
    grid->addWidget(m_start, 0, 1);
    grid->addWidget(m_startCheck, 0, 2);
    // The hint sits in row 1 under the start boxes, between the two time rows.
    grid->addWidget(hint, 1, 1);
    grid->addWidget(toLabel, 2, 0);
    grid->addWidget(m_end, 2, 1);
    grid->addWidget(m_endCheck, 2, 2);
    // The empty fourth column takes any spare width, so the three used columns keep their natural
    // widths at the left.
    grid->setColumnStretch(3, 1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(m_quality);
    column->addLayout(grid);

    // Both rows are wired the same way; only the pair of signals they emit differs.
    connectRow(this, m_start, m_startCheck, &MoreSettingFlyout::useStartTimeChanged,
               &MoreSettingFlyout::startTimeChanged);
    connectRow(this, m_end, m_endCheck, &MoreSettingFlyout::useEndTimeChanged, &MoreSettingFlyout::endTimeChanged);

    // A time field holds three boxes, so each box is chained by hand: quality, start hour, minute,
    // second, start check, then the same for the end.
    setTabOrder(m_quality, m_start->hourBox());
    setTabOrder(m_start->hourBox(), m_start->minuteBox());
    setTabOrder(m_start->minuteBox(), m_start->secondBox());
    setTabOrder(m_start->secondBox(), m_startCheck);
    setTabOrder(m_startCheck, m_end->hourBox());
    setTabOrder(m_end->hourBox(), m_end->minuteBox());
    setTabOrder(m_end->minuteBox(), m_end->secondBox());
    setTabOrder(m_end->secondBox(), m_endCheck);
}

void MoreSettingFlyout::onQualityChosen(int index)
{
    const QString value = m_quality->itemData(index).toString();
    // The flyout is asked to close before the value is read, so it closes even when the value does
    // not parse.
    Q_EMIT closeRequested();
    if (m_video) {
        // A value that does not parse gives an empty optional, and then no choice is emitted.
        if (const auto size = optionFromValue<VideoSize>(value))
            Q_EMIT videoSizeChosen(*size);
    } else if (const auto bitrate = optionFromValue<AudioBitrate>(value)) {
        Q_EMIT audioBitrateChosen(*bitrate);
    }
}
