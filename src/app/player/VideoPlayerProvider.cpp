// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/VideoPlayerProvider.h"

#include "data/LibraryStore.h"
#include "player/MusicPlayerProvider.h"
#include "player/PlaylistRules.h"
#include "player/VideoEngine.h"
#include "util/LogCategories.h"

#include <QDebug>
#include <QTimer>
#include <algorithm>

VideoPlayerProvider::VideoPlayerProvider(LibraryStore &store, MusicPlayerProvider &music, EngineFactory engineFactory,
                                         QObject *parent)
    : VideoPlayback(parent), m_store(store), m_music(music), m_engineFactory(std::move(engineFactory))
{
}

// Disconnects the folder watch and the engine's streams first, so none of their lambdas runs
// against this object while the engine is being destroyed in the next step.
VideoPlayerProvider::~VideoPlayerProvider()
{
    cancelSubscriptions();
    m_engine.reset();
}

// Makes the engine with the factory on the first call only; every later call returns that same
// engine, and hasEngine() reports whether this has happened yet.
VideoEngine &VideoPlayerProvider::engine()
{
    if (!m_engine)
        m_engine = m_engineFactory();
    return *m_engine;
}

void VideoPlayerProvider::playingVideo(qint64 fileId, qint64 folderId)
{
    qCDebug(lcPlayer) << "playing video";
    // Every file can be sought, also one without an index.
    engine().setProperty(QStringLiteral("force-seekable"), QStringLiteral("yes"));
    // The first subtitle track, embedded or a file beside the media that mpv loads by itself
    // (its default sub-auto=exact: "<name>.<language>.srt"); without this mpv picks only a
    // track marked default or in a preferred language.
    engine().setProperty(QStringLiteral("sid"), QStringLiteral("1"));
    // With either id 0 only the two engine properties above are set: the playlist, the
    // subscriptions and the playing file stay as they are, so the running playback goes on.
    if (fileId == 0 || folderId == 0)
        return;
    getPlayListVideo(fileId, folderId);
    setPlayList();
    // The old subscriptions go before the new ones are made, so calling this again never leaves
    // two copies of a watch. m_engine is set here because setPlayList() went through engine().
    cancelSubscriptions();
    followFolder(fileId, folderId);
    m_subscriptions.append(connect(m_engine.get(), &VideoEngine::playingChanged, this, [this](bool playing) {
        m_isPlaying = playing;
        Q_EMIT isPlayingChanged(playing);
    }));
    m_subscriptions.append(
        connect(m_engine.get(), &VideoEngine::indexChanged, this, &VideoPlayerProvider::onEngineIndexChanged));
    // Called once by hand so the playing file follows the index the engine holds right after open,
    // without waiting for the engine to signal it.
    onEngineIndexChanged(m_engine->index());
}

void VideoPlayerProvider::followFolder(qint64 fileId, qint64 folderId)
{
    // What the folder plays changes with the folder's record and with its files' status,
    // format, links and file; several writes in one turn of the event loop are read once.
    // The engine keeps what it plays.
    const auto reread = [this, fileId, folderId] {
        // Collapses bursts: the first trigger schedules one zero-delay read and later triggers in
        // the same turn return here. For example, three filesChanged signals in one turn give a
        // single getPlayListVideo.
        if (m_folderReadPending)
            return;
        m_folderReadPending = true;
        QTimer::singleShot(0, this, [this, fileId, folderId, generation = m_playbackGeneration] {
            m_folderReadPending = false;
            // A stop or a newer start has bumped the generation since this read was scheduled, or
            // the playback is no longer active, so the read is dropped.
            if (generation != m_playbackGeneration || !m_isPlayingVideo)
                return;
            getPlayListVideo(fileId, folderId);
            // Only the list and the playing file are read again; the engine's opened playlist is
            // left alone. Without an engine the index is -1, which clears the playing file.
            onEngineIndexChanged(m_engine ? m_engine->index() : -1);
        });
    };
    m_subscriptions.append(connect(&m_store, &LibraryStore::foldersChanged, this,
                                   [reread, folderId](const QList<FolderChange> &changes) {
                                       for (const FolderChange &change : changes)
                                           if (change.id == folderId)
                                               return reread();
                                   }));
    m_subscriptions.append(connect(&m_store, &LibraryStore::filesChanged, this, [this, reread](const QList<FileChange> &changes) {
        // Additions and removals always count; a plain change counts only when it touches
        // membership, path, title or metadata. Any file the folder lists counts, so a file that
        // starts to qualify also triggers a read.
        const FileFields shown = FileChange::membershipFields | FileField::path | FileField::title | FileField::metaData;
        for (const FileChange &change : changes)
            if (m_folderFileIds.contains(change.id) && (change.kind != ChangeKind::changed || (change.fields & shown)))
                return reread();
    }));
    m_subscriptions.append(connect(&m_store, &LibraryStore::changedElsewhere, this, reread));
}

void VideoPlayerProvider::getPlayListVideo(qint64 fileId, qint64 folderId)
{
    // After this frame: the music stops and the video playback counts as active.
    QTimer::singleShot(0, this, [this, generation = ++m_playbackGeneration] {
        if (generation != m_playbackGeneration)
            return;
        m_music.clearCurrentFile();
        setIsPlayingVideo(true);
    });
    m_videoFolder = m_store.getFolderById(folderId);
    // With no folder the file list, the id set and the playlist keep their old contents; the
    // signal still goes out so views read the state again.
    if (!m_videoFolder) {
        Q_EMIT videoFilesChanged();
        return;
    }
    QList<YdlFile> files = m_store.getAllFileInParentFolder(folderId);
    m_folderFileIds.clear();
    for (const YdlFile &file : std::as_const(files))
        m_folderFileIds.insert(file.id);
    files.removeIf([](const YdlFile &file) { return !PlaylistRules::qualifiesForVideo(file); });
    std::reverse(files.begin(), files.end());
    m_videoFiles = std::move(files);

    MediaPlaylist playlist;
    for (const YdlFile &file : std::as_const(m_videoFiles)) {
        playlist.medias.append({file.path, file.id, file.summary().title});
        // The index is the record's position in the reversed list: with qualifying files C, B, A
        // and fileId B, the index is 1. A record that does not qualify leaves the playlist's own
        // default index.
        if (file.id == fileId)
            playlist.index = int(playlist.medias.size()) - 1;
    }
    m_mediaPlaylist = std::move(playlist);
    Q_EMIT videoFilesChanged();
}

void VideoPlayerProvider::setPlayList()
{
    // No single-file loop, but the whole playlist loops: after the last entry the engine goes back
    // to the first.
    engine().setProperty(QStringLiteral("loop-file"), QStringLiteral("no"));
    m_engine->setProperty(QStringLiteral("loop-playlist"), QStringLiteral("yes"));
    m_engine->open(m_mediaPlaylist);
}

void VideoPlayerProvider::jumpIndex(int index)
{
    // An index outside videoFiles() is ignored.
    if (index < 0 || index >= m_videoFiles.size())
        return;
    const qint64 id = m_videoFiles.at(index).id;
    // The list on screen follows the folder while the engine keeps the playlist it opened:
    // the record decides which entry plays.
    const QList<MediaEntry> &opened = engine().playlist().medias;
    const auto it = std::find_if(opened.cbegin(), opened.cend(), [id](const MediaEntry &entry) { return entry.track == id; });
    // The entry is matched by record id because positions in the on-screen list and in the opened
    // playlist can differ once the folder has changed. A record that is not in the opened playlist
    // restarts the playback at that record with a fresh playlist.
    if (it != opened.cend()) {
        m_engine->jump(int(it - opened.cbegin()));
        return;
    }
    if (m_videoFolder)
        playingVideo(id, m_videoFolder->id);
}

void VideoPlayerProvider::onEngineIndexChanged(int index)
{
    if (!m_engine || index < 0 || index >= m_engine->playlist().medias.size()) {
        setPlayingFile(std::nullopt);
        return;
    }
    const qint64 id = m_engine->playlist().medias.at(index).track;
    const auto it = std::find_if(m_videoFiles.cbegin(), m_videoFiles.cend(), [id](const YdlFile &file) { return file.id == id; });
    // The copy from the folder list is preferred; an entry that is no longer in that list is
    // looked up in the store, which may yield no file.
    setPlayingFile(it != m_videoFiles.cend() ? std::optional<YdlFile>(*it) : m_store.getFile(id));
}

void VideoPlayerProvider::setPlayingFile(std::optional<YdlFile> file)
{
    const qint64 before = playingFileId();
    m_playingFile = std::move(file);
    // The signal follows the id only: the same record with changed fields stays silent.
    if (before != playingFileId())
        Q_EMIT playingFileChanged();
}

void VideoPlayerProvider::stopPlayingVideo()
{
    qCDebug(lcPlayer) << "stop video player";
    // Cancels the pending start hand-over and any pending folder read before the flags are
    // cleared.
    ++m_playbackGeneration;
    setIsPlayingVideo(false);
    setIsMiniSizePlayingVideo(false);
    // Nothing plays: the engine gives back what it held until the next video.
    if (m_engine)
        m_engine->release();
    cancelSubscriptions();
    // Nothing plays: no row shows itself as playing.
    setPlayingFile(std::nullopt);
    // The engine's playingChanged subscription is already gone, so the pause state is cleared and
    // reported here.
    if (m_isPlaying) {
        m_isPlaying = false;
        Q_EMIT isPlayingChanged(false);
    }
    qCDebug(lcPlayer) << "stop video player";
}

void VideoPlayerProvider::setIsPlayingVideo(bool value)
{
    if (m_isPlayingVideo == value)
        return;
    m_isPlayingVideo = value;
    Q_EMIT stateChanged();
}

void VideoPlayerProvider::setIsMiniSizePlayingVideo(bool value)
{
    if (m_isMiniSizePlayingVideo == value)
        return;
    m_isMiniSizePlayingVideo = value;
    Q_EMIT stateChanged();
}

void VideoPlayerProvider::cancelSubscriptions()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_subscriptions))
        disconnect(connection);
    m_subscriptions.clear();
}

void VideoPlayerProvider::attachFullView(QObject *view)
{
    m_fullView = view;
}

void VideoPlayerProvider::detachFullView(QObject *view)
{
    // Only the view that is attached now can detach; a destroyed older view that was replaced by a
    // newer one changes nothing.
    if (m_fullView != view)
        return;
    m_fullView = nullptr;
    // Waits until the end of the frame: if a new full view attaches first, the mini player does
    // not take over.
    QTimer::singleShot(0, this, [this] {
        if (!m_fullView && m_isPlayingVideo)
            setIsMiniSizePlayingVideo(true);
    });
}
