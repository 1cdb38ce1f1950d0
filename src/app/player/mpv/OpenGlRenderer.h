// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What draws OpenGL on this display, asked once per run.
namespace OpenGlRenderer {
// The renderer's name ("llvmpipe (LLVM 15.0.6, 256 bits)", "AMD Radeon …"); empty when no
// OpenGL context can be made.
QString name();
// OpenGL is drawn by the processor (no graphics device; Mesa's llvmpipe, softpipe or
// swrast), or not at all.
bool isSoftware();
} // namespace OpenGlRenderer
