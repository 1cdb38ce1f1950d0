// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/FailureKind.h"

#include <QString>

// What `lumora` says of a failed download: the sentence of its kind and the command that
// fixes it (the window offers the same as a button on the row).
namespace FailureAdvice {
QString sentence(FailureKind kind);
// Why signing in has not helped: cookies go to the cookie sites only, and `host` is none of them.
QString cookieSiteNote(const QString &host);

struct Fix
{
    QString again; // tries the download again: "lumora resume 12", or "lumora download 'LINK'"
    QString link;  // the download's link as a shell word
    QString cookieSite; // the host a sign-in needs among the cookie sites; empty when none
    bool cookiesSet = false;
};
// Empty when no command helps (a removed video, say).
QString fixCommand(FailureKind kind, FailureAction action, const Fix &fix);
} // namespace FailureAdvice
