#pragma once

#include <stdexcept>

class ServiceRegistry;

class StartupError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The part of start-up that needs no window: opens the library and the settings, creates
// the file service and the home state, and registers them. The resource and documents
// folders must be recorded first (AppPaths). Throws StartupError with a message for the
// user when the program cannot work (the library database cannot be opened).
namespace CoreStartup {
void start(ServiceRegistry &registry);
}
