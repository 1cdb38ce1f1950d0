// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class MusicPlayerProvider;
class PlayerFileList;
class PlayerIconButton;
class QLabel;
class QPropertyAnimation;
class QVBoxLayout;

// The playing list: a panel over the pages at the bottom right, above the player bar, that
// slides open (250 ms) while the music player's list is shown. A header ("PLAYING NOW" and a
// button that closes it) above the queue's rows.
class ListTrack final : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int panelHeight READ panelHeight WRITE setPanelHeight)
public:
    static constexpr int panelWidth = 400;
    static constexpr int rightMargin = 10;
    static constexpr int bottomMargin = 90;
    static constexpr int animationMs = 250;

    // `host` is the home window's frame; the panel lays itself out inside it.
    ListTrack(MusicPlayerProvider &music, QWidget *host);

    int panelHeight() const { return m_panelHeight; }
    void setPanelHeight(int height);
    // Height when open: the host's height less 235.
    int openHeight() const;
    // The queue's rows; they follow the queue and mark the track that plays.
    // Given once, after construction.
    void setList(PlayerFileList *list);
    PlayerFileList *list() const { return m_list; }
    PlayerIconButton *collapseButton() const { return m_collapse; }
    QLabel *headerLabel() const { return m_header; }
    // The language changed.
    void retranslate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();
    void place();
    void showQueue();
    void markPlaying();

    MusicPlayerProvider &m_music;
    QWidget *m_host;
    QVBoxLayout *m_column;
    QLabel *m_header;
    PlayerIconButton *m_collapse;
    PlayerFileList *m_list = nullptr;
    QPropertyAnimation *m_animation;
    int m_panelHeight = 0;
};
