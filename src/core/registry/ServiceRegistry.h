// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <utility>
#include <vector>

class ServiceNotFoundError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The one registry of long-lived services, keyed by type and an optional text tag (a
// download's runner is registered under its record id). Registering a taken key keeps the
// earlier instance and returns it. The registry lets its services go in the reverse order of
// their registration, so that each goes before those it was built on (a tool check before the
// HTTP client its request is waiting on).
class ServiceRegistry final
{
public:
    ServiceRegistry() = default;
    ~ServiceRegistry();
    Q_DISABLE_COPY_MOVE(ServiceRegistry)

    template <class T>
    std::shared_ptr<T> registerService(std::shared_ptr<T> instance, const QString &tag = {})
    {
        const Key key{std::type_index(typeid(T)), tag};
        auto it = m_entries.constFind(key);
        if (it != m_entries.constEnd())
            return std::static_pointer_cast<T>(it.value());
        m_entries.insert(key, instance);
        m_order.push_back(instance);
        return instance;
    }

    template <class T>
    std::shared_ptr<T> get(const QString &tag = {}) const
    {
        auto it = m_entries.constFind(Key{std::type_index(typeid(T)), tag});
        if (it == m_entries.constEnd())
            throw ServiceNotFoundError(notFoundMessage(typeid(T).name(), tag));
        return std::static_pointer_cast<T>(it.value());
    }

    template <class T>
    bool contains(const QString &tag = {}) const
    {
        return m_entries.contains(Key{std::type_index(typeid(T)), tag});
    }

    // Drops the entry; the instance lives on while someone else holds it.
    template <class T>
    void remove(const QString &tag = {})
    {
        const auto it = m_entries.constFind(Key{std::type_index(typeid(T)), tag});
        if (it == m_entries.constEnd())
            return;
        const std::shared_ptr<void> instance = it.value();
        m_entries.erase(it);
        std::erase(m_order, instance);
    }

private:
    struct Key
    {
        std::type_index type;
        QString tag;
        bool operator==(const Key &other) const { return type == other.type && tag == other.tag; }
    };
    friend size_t qHash(const Key &key, size_t seed = 0) noexcept
    {
        return qHashMulti(seed, key.type.hash_code(), key.tag);
    }
    static std::string notFoundMessage(const char *typeName, const QString &tag);

    QHash<Key, std::shared_ptr<void>> m_entries;
    std::vector<std::shared_ptr<void>> m_order; // in the order of registration
};
