// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/mpv/MpvDrawing.h"

#include <QDebug>
#include <mpv/render.h>

mpv_render_context *MpvDrawing::createContext(mpv_handle *handle, mpv_render_param *params)
{
    mpv_render_context *context = nullptr;
    if (const int error = mpv_render_context_create(&context, handle, params); error < 0) {
        qWarning() << "Video cannot be drawn:" << mpv_error_string(error);
        return nullptr;
    }
    return context;
}
