// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

struct mpv_handle;
struct mpv_render_context;
struct mpv_render_param;

// What the engine asks of a surface libmpv draws into, whichever renderer it uses.
class MpvDrawing
{
public:
    virtual ~MpvDrawing() = default;
    // A render context exists: files with a picture can start.
    virtual bool isReady() const = 0;
    // Frames drawn so far (for tests and benchmarks).
    virtual quint64 framesDrawn() const = 0;

protected:
    // A render context with `params`, or null (and a warning) when mpv cannot make one.
    static mpv_render_context *createContext(mpv_handle *handle, mpv_render_param *params);
};
