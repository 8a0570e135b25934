/*
 * Keeps named items in a deque and finds them by a case-insensitive scan, with the same two
 * templates serving parameters and macros. Access through operator[] adds a missing name, find
 * gives null instead, and reshape rebuilds the list to match the names given.
 */
#include "Params.h"

#include <algorithm>

namespace corvane::db {

namespace {

template <typename Items>
auto findIn(Items& items, const QString& name) -> decltype(&items.front())
{
    for (auto& p : items)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

template <typename Items>
void reshapeItems(Items& items, const QStringList& names)
{
    Items kept;
    for (const QString& name : names) {
        // A repeated name is kept once, at its first place, so callers may pass duplicates.
        if (findIn(kept, name))
            continue;
        // Kept items are copies, so pointers taken before a reshape dangle afterwards. With ID = 7
        // stored, the names {NAME, id} give an empty NAME, then ID = 7 under its old spelling.
        if (auto* old = findIn(items, name))
            kept.push_back(*old);
        else
            kept.emplace_back(name);
    }
    items = std::move(kept);
}

} // namespace

Param& Params::operator[](const QString& name)
{
    if (Param* p = find(name))
        return *p;
    return m_items.emplace_back(name);
}

Param* Params::find(const QString& name) { return findIn(m_items, name); }
const Param* Params::find(const QString& name) const { return findIn(m_items, name); }

QVariant Params::valueOf(const QString& name) const
{
    const Param* p = find(name);
    return p ? p->value() : QVariant();
}

void Params::reshape(const QStringList& names) { reshapeItems(m_items, names); }

QStringList Params::names() const
{
    QStringList out;
    for (const Param& p : m_items)
        out << p.name();
    return out;
}

Macro& Macros::operator[](const QString& name)
{
    if (Macro* m = find(name))
        return *m;
    return m_items.emplace_back(name);
}

Macro* Macros::find(const QString& name) { return findIn(m_items, name); }
const Macro* Macros::find(const QString& name) const { return findIn(m_items, name); }

void Macros::reshape(const QStringList& names) { reshapeItems(m_items, names); }

} // namespace corvane::db
