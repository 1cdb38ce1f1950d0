// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry/ServiceRegistry.h"

#include <cxxabi.h>

ServiceRegistry::~ServiceRegistry()
{
    m_entries.clear();
    // One at a time, last first; a service that looks into the registry as it goes finds it
    // already without the services that went before.
    while (!m_order.empty()) {
        std::shared_ptr<void> last = std::move(m_order.back());
        m_order.pop_back();
        last.reset();
    }
}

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
