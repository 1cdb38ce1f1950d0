// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/mpv/MpvDrawing.h"

#include "player/mpv/MpvLibrary.h"

#include <QDebug>

mpv_render_context *MpvDrawing::createContext(mpv_handle *handle, mpv_render_param *params)
{
    mpv_render_context *context = nullptr;
    // On failure mpv's error text is logged and the context stays null, so the caller has nothing
    // to free.
    if (const int error = mpv().renderContextCreate(&context, handle, params); error < 0) {
        qWarning() << "Video cannot be drawn:" << mpv().errorString(error);
        return nullptr;
    }
    return context;
}
