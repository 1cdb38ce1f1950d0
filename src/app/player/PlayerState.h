// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the audio player stands: stopped (nothing playing, the source kept), playing, paused,
// completed (the end of the source was reached) and disposed (the player is gone).
enum class PlayerState { stopped, playing, paused, completed, disposed };
