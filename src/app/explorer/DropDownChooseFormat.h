// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SettingDownloadMapper.h"

#include <QWidget>

class QAbstractButton;
class QButtonGroup;

// The format flyout's content: video formats on the left, audio formats on the right. The
// chosen one of either column is marked; choosing an entry reports it and marks it alone.
class DropDownChooseFormat final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int minimumFlyoutWidth = 200;
    static constexpr int columnHeight = 300;

    explicit DropDownChooseFormat(const SettingDownloadMapper &config, QWidget *parent = nullptr);

    std::optional<VideoFormat> chosenVideoFormat() const { return m_videoFormat; }
    std::optional<AudioFormat> chosenAudioFormat() const { return m_audioFormat; }
    QAbstractButton *videoEntry(VideoFormat format) const;
    QAbstractButton *audioEntry(AudioFormat format) const;

Q_SIGNALS:
    // An entry was chosen: the flyout closes, then the choice is reported.
    void closeRequested();
    void videoFormatChosen(VideoFormat format);
    void audioFormatChosen(AudioFormat format);

private:
    QWidget *column(const QString &heading, const QList<QAbstractButton *> &entries);
    void mark();

    std::optional<VideoFormat> m_videoFormat;
    std::optional<AudioFormat> m_audioFormat;
    QList<QAbstractButton *> m_videoEntries;
    QList<QAbstractButton *> m_audioEntries;
};
