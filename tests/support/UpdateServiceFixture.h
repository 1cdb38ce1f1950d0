// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UpdateFixtures.h"

#include <QString>

#include <memory>
#include <optional>

class HttpClient;
class LocalMediaServer;
class ServiceRegistry;
class StorageService;

// The engine as the update tests meet it: a fresh installation started the way the program
// starts it, and a local HTTPS service whose self-signed certificate the engine's HttpClient
// trusts (no other client does, so a test can also show an untrusted link being refused).
class UpdateServiceFixture final
{
public:
    UpdateServiceFixture();
    ~UpdateServiceFixture();
    Q_DISABLE_COPY_MOVE(UpdateServiceFixture)

    // Once per test program (initTestCase): keeps every request on this machine and makes the
    // service's certificate. False, with the reason in `error`, when openssl fails.
    bool prepare(QString *error);
    // Before each test (init): new application folders, the engine, the service listening.
    // False when the service cannot listen.
    bool start();
    // After each test (cleanup): the service first, then the engine.
    void stop();

    const TlsIdentity &identity() const { return *m_identity; }
    ServiceRegistry &registry() const { return *m_registry; }
    StorageService &storage() const { return *m_storage; }
    HttpClient &http() const { return *m_http; }
    LocalMediaServer &server() const { return *m_server; }

private:
    std::optional<TlsIdentity> m_identity;
    std::unique_ptr<ServiceRegistry> m_registry;
    std::shared_ptr<StorageService> m_storage;
    std::shared_ptr<HttpClient> m_http;
    std::unique_ptr<LocalMediaServer> m_server;
};
