#pragma once

#include "shell/ShellRunner.h"

#include <QCoro/QCoroTask>

class ServiceRegistry;

// Resumes a paused or failed download at once, outside the queue, with the last used options.
// A runner still registered under the record id (started earlier in this session) is run
// again; the registration is dropped when the run ends.
QCoro::Task<void> handleResume(ServiceRegistry &registry, YdlFile file, ShellRunner::OnUpdate onUpdate);
