// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/mpv/OpenGlRenderer.h"

#include "platform/PlatformInfo.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace OpenGlRenderer {

QString name()
{
    // Asked once per run: the static keeps the first answer, an empty one too when no context or
    // surface could be made current.
    static const QString renderer = [] {
        QOpenGLContext context;
        if (!context.create())
            return QString();
        QOffscreenSurface surface;
        surface.setFormat(context.format());
        surface.create();
        if (!context.makeCurrent(&surface))
            return QString();
        // A null name from the driver becomes an empty string.
        const auto *text = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
        const QString result = QString::fromUtf8(text ? text : "");
        context.doneCurrent();
        return result;
    }();
    return renderer;
}

bool isSoftware()
{
    // Without a device there is nothing to ask, and asking would load the driver for nothing.
    if (!PlatformInfo::hasGraphicsDevice())
        return true;
    const QString renderer = name();
    // An empty name counts as software; otherwise the name is matched, ignoring case, against
    // these software rasterizers.
    return renderer.isEmpty() || renderer.contains(QLatin1String("llvmpipe"), Qt::CaseInsensitive) ||
           renderer.contains(QLatin1String("softpipe"), Qt::CaseInsensitive) ||
           renderer.contains(QLatin1String("Software Rasterizer"), Qt::CaseInsensitive) ||
           renderer.contains(QLatin1String("swrast"), Qt::CaseInsensitive);
}

} // namespace OpenGlRenderer
