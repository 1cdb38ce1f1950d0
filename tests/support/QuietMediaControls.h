// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/MediaControls.h"

// Media controls with no desktop to publish to: the players run without the session bus.
class QuietMediaControls final : public MediaControls
{
public:
    bool publish() override { return false; }
    void setSession(const MediaSession &) override {}
    void setPosition(qint64) override {}
    void announceSeek(qint64) override {}
};
