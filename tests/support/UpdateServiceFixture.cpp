// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateServiceFixture.h"

#include "LocalMediaServer.h"
#include "TestEnvironment.h"

#include "data/StorageService.h"
#include "net/HttpClient.h"
#include "registry/ServiceRegistry.h"
#include "startup/CoreStartup.h"

namespace {
// no_proxy too: the engine runs in this process and must not be told to skip any host.
const char *const kProxyVariables[] = {"http_proxy",  "https_proxy", "all_proxy", "HTTP_PROXY",
                                       "HTTPS_PROXY", "ALL_PROXY",   "no_proxy",  "NO_PROXY"};
} // namespace

UpdateServiceFixture::UpdateServiceFixture() = default;

// Stopping here means a fixture dropped halfway through a test still releases the server before
// the engine.
UpdateServiceFixture::~UpdateServiceFixture()
{
    stop();
}

bool UpdateServiceFixture::prepare(QString *error)
{
    for (const char *name : kProxyVariables)
        qunsetenv(name);
    // The certificate is made once, in a fresh "tls" folder; makeLocalTlsIdentity fills `error`
    // when it fails.
    m_identity = makeLocalTlsIdentity(makeTestFolder(QStringLiteral("tls")), error);
    return m_identity.has_value();
}

bool UpdateServiceFixture::start()
{
    // New folders come first, so the engine that CoreStartup starts reads settings that keep tool
    // updates local.
    useFreshAppPaths();
    m_registry = std::make_unique<ServiceRegistry>();
    CoreStartup::start(*m_registry);
    m_storage = m_registry->get<StorageService>();
    m_http = m_registry->get<HttpClient>();
    // Requires a successful prepare, since m_identity is dereferenced. Only this engine's
    // HttpClient learns to trust the certificate.
    m_http->addTrustedCertificates({m_identity->certificate});
    m_server = std::make_unique<LocalMediaServer>();
    return m_server->startTls(m_identity->certificate, m_identity->key);
}

void UpdateServiceFixture::stop()
{
    // The server goes first, then the shared references this fixture holds, then the registry.
    m_server.reset();
    m_http.reset();
    m_storage.reset();
    m_registry.reset();
}
