// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>

// Only pointers are held here.
class MprisMediaControls;

// org.mpris.MediaPlayer2: who the player is; Raise brings the window up.
class MprisRootAdaptor final : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    // Parented to controls like the player adaptor, so both are exported on the same object path.
    explicit MprisRootAdaptor(MprisMediaControls *controls);

    // False, matching Quit, which does nothing.
    bool canQuit() const { return false; }
    bool canRaise() const { return true; }
    // False: no TrackList interface is exported.
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Lumora"); }
    // Empty, since OpenUri ignores its argument and no URI can be opened from outside.
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public Q_SLOTS:
    void Raise();
    void Quit();

private:
    // Not owned: the controls are this adaptor's Qt parent.
    MprisMediaControls *m_controls;
};
