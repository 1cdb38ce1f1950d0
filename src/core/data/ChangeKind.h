#pragma once

// What happened to a stored record.
enum class ChangeKind { added, changed, removed };
