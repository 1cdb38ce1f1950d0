// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <memory>

class QLabel;
class QSlider;
class ToolBootstrap;

// Shown in place of the home shell's content while yt-dlp or ffmpeg is fetched: a busy
// animation, the headline, and while archives are still coming the counter, a bar and the
// percentage. The fetch starts when the screen is first shown and calls its onDone when it
// ends, on success and on failure alike.
class YdlSplashScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit YdlSplashScreen(std::unique_ptr<ToolBootstrap> bootstrap, QWidget *parent = nullptr);
    ~YdlSplashScreen() override;

    ToolBootstrap &bootstrap() { return *m_bootstrap; }
    QString headlineText() const;
    QString counterText() const;
    QString percentText() const;
    bool progressVisible() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    std::unique_ptr<ToolBootstrap> m_bootstrap;
    QLabel *m_headline;
    QLabel *m_counter;
    QSlider *m_slider;
    QLabel *m_percent;
    QWidget *m_progressRow;
    bool m_started = false;
};
