// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/mpv/MpvLibrary.h"

#include "player/mpv/MpvError.h"

#include <QDebug>
#include <QLibrary>
#include <QThreadPool>
#include <atomic>
#include <string>

namespace {
// g_loaded becomes true only after every function resolved. g_backgroundLoadStarted limits the
// process to one background attempt.
std::atomic_bool g_loaded{false};
std::atomic_bool g_backgroundLoadStarted{false};

template <typename Function>
void resolve(QLibrary &library, Function &function, const char *name)
{
    // The symbol address is cast to the member's function pointer type. Any missing name throws,
    // so a library lacking one function is refused as a whole.
    function = reinterpret_cast<Function>(library.resolve(name));
    if (!function)
        throw MpvError("The media player (libmpv) lacks " + std::string(name));
}

MpvLibrary load()
{
    // The client API's major version is the library's; its minor versions only add.
    QLibrary library(QStringLiteral("mpv"), MPV_CLIENT_API_VERSION >> 16);
    if (!library.load())
        throw MpvError("The media player (libmpv) could not be loaded: " + library.errorString().toStdString());
    // Value-initialized, so every pointer starts null before it is resolved.
    MpvLibrary functions{};
    resolve(library, functions.create, "mpv_create");
    resolve(library, functions.initialize, "mpv_initialize");
    resolve(library, functions.terminateDestroy, "mpv_terminate_destroy");
    resolve(library, functions.setOptionString, "mpv_set_option_string");
    resolve(library, functions.errorString, "mpv_error_string");
    resolve(library, functions.free, "mpv_free");
    resolve(library, functions.requestLogMessages, "mpv_request_log_messages");
    resolve(library, functions.setWakeupCallback, "mpv_set_wakeup_callback");
    resolve(library, functions.waitEvent, "mpv_wait_event");
    resolve(library, functions.commandAsync, "mpv_command_async");
    resolve(library, functions.commandNodeAsync, "mpv_command_node_async");
    resolve(library, functions.setPropertyAsync, "mpv_set_property_async");
    resolve(library, functions.getProperty, "mpv_get_property");
    resolve(library, functions.getPropertyString, "mpv_get_property_string");
    resolve(library, functions.observeProperty, "mpv_observe_property");
    resolve(library, functions.renderContextCreate, "mpv_render_context_create");
    resolve(library, functions.renderContextFree, "mpv_render_context_free");
    resolve(library, functions.renderContextSetUpdateCallback, "mpv_render_context_set_update_callback");
    resolve(library, functions.renderContextUpdate, "mpv_render_context_update");
    resolve(library, functions.renderContextRender, "mpv_render_context_render");
    resolve(library, functions.renderContextReportSwap, "mpv_render_context_report_swap");
    // The QLibrary object goes; the library stays loaded for the rest of the run.
    g_loaded = true;
    return functions;
}
} // namespace

const MpvLibrary &MpvLibrary::get()
{
    // Made once; a failed load throws and is tried again by the next player.
    static const MpvLibrary functions = load();
    return functions;
}

void MpvLibrary::loadInBackground()
{
    // Nothing starts when the library is loaded or a background attempt already began. A failed
    // attempt is not repeated here, though get() still retries when a player starts.
    if (g_loaded || g_backgroundLoadStarted.exchange(true))
        return;
    QThreadPool::globalInstance()->start([] {
        try {
            get();
        } catch (const MpvError &error) {
            qWarning() << "libmpv could not be loaded ahead of a play:" << error.what();
        }
    });
}

bool MpvLibrary::isLoaded()
{
    // This is true only after a load in which every function resolved.
    return g_loaded;
}
