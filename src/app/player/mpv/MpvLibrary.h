// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mpv/client.h>
#include <mpv/render.h>

// libmpv's functions, looked up when a play comes near (loadInBackground) or when a player
// first starts, rather than linked into the program: a window that plays nothing never maps
// libmpv and the libraries it pulls in (a couple of hundred). Once loaded, it stays for the
// rest of the run.
struct MpvLibrary
{
    // Loads libmpv on the first call; throws MpvError when it is missing or lacks a function.
    // Safe from any thread: one caller loads, the others wait for it.
    static const MpvLibrary &get();
    // Starts loading it on a worker thread, once, so that the first play finds it ready
    // (loading takes about a tenth of a second). A failure is left for the first play to meet
    // and report. Returns at once; later calls do nothing.
    static void loadInBackground();
    // Whether a player has loaded it already (asking loads nothing).
    static bool isLoaded();

    decltype(&::mpv_create) create;
    decltype(&::mpv_initialize) initialize;
    decltype(&::mpv_terminate_destroy) terminateDestroy;
    decltype(&::mpv_set_option_string) setOptionString;
    decltype(&::mpv_error_string) errorString;
    decltype(&::mpv_free) free;
    decltype(&::mpv_request_log_messages) requestLogMessages;
    decltype(&::mpv_set_wakeup_callback) setWakeupCallback;
    decltype(&::mpv_wait_event) waitEvent;
    decltype(&::mpv_command_async) commandAsync;
    decltype(&::mpv_command_node_async) commandNodeAsync;
    decltype(&::mpv_set_property_async) setPropertyAsync;
    decltype(&::mpv_get_property) getProperty;
    decltype(&::mpv_get_property_string) getPropertyString;
    decltype(&::mpv_observe_property) observeProperty;
    decltype(&::mpv_render_context_create) renderContextCreate;
    decltype(&::mpv_render_context_free) renderContextFree;
    decltype(&::mpv_render_context_set_update_callback) renderContextSetUpdateCallback;
    decltype(&::mpv_render_context_update) renderContextUpdate;
    decltype(&::mpv_render_context_render) renderContextRender;
    decltype(&::mpv_render_context_report_swap) renderContextReportSwap;
};

// Short for MpvLibrary::get().
inline const MpvLibrary &mpv()
{
    return MpvLibrary::get();
}
