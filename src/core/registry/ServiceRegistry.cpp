// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry/ServiceRegistry.h"

#include <cxxabi.h>

std::string ServiceRegistry::notFoundMessage(const char *typeName, const QString &tag)
{
    int status = 0;
    char *demangled = abi::__cxa_demangle(typeName, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeName;
    std::free(demangled);
    std::string message = "No service registered for " + name;
    if (!tag.isEmpty())
        message += " with tag \"" + tag.toStdString() + "\"";
    return message;
}
