// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// A record field that the store reads only when somebody uses it (a file's metadata JSON,
// a relation's list), so that listing thousands of records stays cheap. A field that was
// set is "dirty" and is written on the next save; one never loaded is left as stored.
template <class T>
class LazyField
{
public:
    LazyField() = default;
    explicit LazyField(T value) : m_value(std::move(value)), m_dirty(true) {}

    using Loader = std::function<T(qint64 key)>;

    // `loader` is shared by every record of a query; `key` picks this record's value.
    static LazyField deferred(std::shared_ptr<const Loader> loader, qint64 key)
    {
        LazyField field;
        field.m_loader = std::move(loader);
        field.m_key = key;
        return field;
    }
    static LazyField loaded(T value)
    {
        LazyField field;
        field.m_value = std::move(value);
        return field;
    }

    const T &get() const
    {
        if (!m_value)
            m_value = m_loader ? (*m_loader)(m_key) : T{};
        return *m_value;
    }
    void set(T value)
    {
        m_value = std::move(value);
        m_dirty = true;
    }
    // Loads, then hands out the value for a change that will be saved.
    T &edit()
    {
        get();
        m_dirty = true;
        return *m_value;
    }

    bool isLoaded() const { return m_value.has_value(); }
    bool isDirty() const { return m_dirty; }
    void markClean() { m_dirty = false; }

private:
    mutable std::optional<T> m_value;
    std::shared_ptr<const Loader> m_loader;
    qint64 m_key = 0;
    bool m_dirty = false;
};
