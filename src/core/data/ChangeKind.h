// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What happened to a stored record.
enum class ChangeKind { added, changed, removed };
