// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SettingDownloadMapper.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class TimeInputField;

// The more-settings flyout's content: the quality list (video heights for a video download,
// audio bitrates for an audio one), then the part to download: a start time with "Start of
// video" and an end time with "End of video". Every change is reported at once.
class MoreSettingFlyout final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int qualityListWidth = 430;

    explicit MoreSettingFlyout(const SettingDownloadMapper &config, QWidget *parent = nullptr);

    QComboBox *qualityList() const { return m_quality; }
    TimeInputField *startField() const { return m_start; }
    TimeInputField *endField() const { return m_end; }
    QCheckBox *startCheck() const { return m_startCheck; }
    QCheckBox *endCheck() const { return m_endCheck; }
    bool listsVideoSizes() const { return m_video; }

Q_SIGNALS:
    // A quality was chosen: the flyout closes.
    void closeRequested();
    void videoSizeChosen(VideoSize size);
    void audioBitrateChosen(AudioBitrate bitrate);
    void startTimeChanged(const QString &time);
    void endTimeChanged(const QString &time);
    void useStartTimeChanged(bool fromStart);
    void useEndTimeChanged(bool toEnd);

private:
    void onQualityChosen(int index);

    bool m_video;
    QComboBox *m_quality;
    TimeInputField *m_start;
    TimeInputField *m_end;
    QCheckBox *m_startCheck;
    QCheckBox *m_endCheck;
};
