// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Points the application at a private home under `folder` whose settings keep the tool update
// check off, so taking pictures never reaches the network.
void useShotHome(const QString &folder);
