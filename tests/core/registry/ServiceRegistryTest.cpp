// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "registry/ServiceRegistry.h"

namespace {
// Carries a number so a test can tell which of two instances a look-up handed back.
struct Runner
{
    int number = 0;
};
// Registered under the same tag "42" as a Runner, so it shows that the type and the tag together
// form the key.
struct OtherService
{
};
// Writes its name into `gone` when it is destroyed.
struct Leaving
{
    // Holds a raw pointer, so the list must outlive every Leaving. The test below declares `gone`
    // outside the registry's scope for that reason.
    Leaving(QString name, QStringList *gone) : name(std::move(name)), gone(gone) {}
    ~Leaving() { gone->append(name); }
    // Copies and moves are barred so each object records its name exactly once. A copy would
    // append the same name a second time when destroyed.
    Q_DISABLE_COPY_MOVE(Leaving)
    QString name;
    QStringList *gone;
};
} // namespace

class ServiceRegistryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void registerKeepsTheFirstInstance()
    {
        ServiceRegistry registry;
        auto first = std::make_shared<Runner>(Runner{1});
        auto second = std::make_shared<Runner>(Runner{2});
        // registerService returns the instance that is stored under the key. On the first call
        // that is `first` itself.
        QCOMPARE(registry.registerService(first, QStringLiteral("42")), first);
        // A second registration under the same type and tag does not overwrite. It returns the
        // instance already stored, so `second` is not kept.
        QCOMPARE(registry.registerService(second, QStringLiteral("42")), first);
        QCOMPARE(registry.get<Runner>(QStringLiteral("42"))->number, 1);
    }

    void keysAreTypeAndTag()
    {
        ServiceRegistry registry;
        // With no tag this entry is separate from the one under "42". Look-ups below without a tag
        // reach 7, and those with "42" reach 42.
        registry.registerService(std::make_shared<Runner>(Runner{7}));
        registry.registerService(std::make_shared<Runner>(Runner{42}), QStringLiteral("42"));
        registry.registerService(std::make_shared<OtherService>(), QStringLiteral("42"));
        QCOMPARE(registry.get<Runner>()->number, 7);
        QCOMPARE(registry.get<Runner>(QStringLiteral("42"))->number, 42);
        QVERIFY(registry.contains<OtherService>(QStringLiteral("42")));
        // An untagged look-up does not fall back to a tagged entry of the same type.
        QVERIFY(!registry.contains<OtherService>());
    }

    void missingKeyFailsWithAnError()
    {
        ServiceRegistry registry;
        try {
            // A missing key throws rather than returning null. The QFAIL is reached only if no
            // exception comes.
            registry.get<Runner>(QStringLiteral("9"));
            QFAIL("look-up of a missing key must fail");
        } catch (const ServiceNotFoundError &error) {
            // The message must name the type and the tag in quotes, here "9".
            QVERIFY(QString::fromUtf8(error.what()).contains(QStringLiteral("Runner")));
            QVERIFY(QString::fromUtf8(error.what()).contains(QStringLiteral("\"9\"")));
        }
    }

    void removeDropsOnlyTheEntry()
    {
        ServiceRegistry registry;
        auto runner = std::make_shared<Runner>(Runner{3});
        registry.registerService(runner, QStringLiteral("3"));
        registry.remove<Runner>(QStringLiteral("3"));
        QVERIFY(!registry.contains<Runner>(QStringLiteral("3")));
        // Removing drops only the registry's reference. The test still owns `runner`, so the
        // object lives on with its value 3.
        QCOMPARE(runner->number, 3);
        auto replacement = std::make_shared<Runner>(Runner{4});
        // After removal the key is free again, so a new registration takes effect and returns the
        // new instance.
        QCOMPARE(registry.registerService(replacement, QStringLiteral("3")), replacement);
    }

    // Each service goes before the ones registered earlier, which it may be using; one
    // removed early is not held to the end.
    void servicesGoInTheReverseOrderOfRegistration()
    {
        QStringList gone;
        {
            ServiceRegistry registry;
            for (const char *name : {"http", "locator", "flow", "runner"})
                registry.registerService(std::make_shared<Leaving>(QString::fromLatin1(name), &gone),
                                         QString::fromLatin1(name));
            // The registry holds the only reference to each Leaving. Removing "runner" therefore
            // destroys it at once, before the registry ends.
            registry.remove<Leaving>(QStringLiteral("runner"));
            QCOMPARE(gone, QStringList{QStringLiteral("runner")});
        }
        // When the registry is destroyed, the remaining three go newest first: flow, locator,
        // http.
        QCOMPARE(gone, (QStringList{QStringLiteral("runner"), QStringLiteral("flow"), QStringLiteral("locator"),
                                    QStringLiteral("http")}));
    }
};

LUMORA_TEST_MAIN(ServiceRegistryTest)
#include "ServiceRegistryTest.moc"
