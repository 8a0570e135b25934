#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>

namespace corvane::db {

enum class ParamDirection { In, Out, InOut };

// A `:NAME` parameter: its value always travels as a bound value.
class Param {
public:
    explicit Param(const QString& name, ParamDirection direction = ParamDirection::In)
        : m_name(name), m_direction(direction) {}

    const QString& name() const { return m_name; }
    ParamDirection direction() const { return m_direction; }
    void setDirection(ParamDirection d) { m_direction = d; }

    const QVariant& value() const { return m_value; }
    void setValue(const QVariant& v) { m_value = v; }
    void clear() { m_value = QVariant(); }
    bool isNull() const { return m_value.isNull(); }

    QString asString() const { return m_value.toString(); }
    int asInt() const { return m_value.toInt(); }
    qlonglong asLongLong() const { return m_value.toLongLong(); }
    double asDouble() const { return m_value.toDouble(); }

private:
    QString m_name;
    ParamDirection m_direction;
    QVariant m_value;
};

// Parameters by name, case-insensitive, in order of first appearance.
class Params {
public:
    // The parameter of that name, made when missing.
    Param& operator[](const QString& name);
    Param* find(const QString& name);
    const Param* find(const QString& name) const;
    bool contains(const QString& name) const { return find(name) != nullptr; }
    QVariant valueOf(const QString& name) const;

    // Keeps the parameters named (in that order) with their values; drops the others.
    void reshape(const QStringList& names);
    void clear() { m_items.clear(); }

    qsizetype size() const { return qsizetype(m_items.size()); }
    Param& at(qsizetype i) { return m_items[size_t(i)]; }
    const Param& at(qsizetype i) const { return m_items[size_t(i)]; }
    QStringList names() const;

private:
    std::deque<Param> m_items; // stable references
};

// A `&NAME` macro: an SQL fragment built by code, never text typed by a user. An inactive macro, or
// one without a value, expands to nothing.
class Macro {
public:
    explicit Macro(const QString& name) : m_name(name) {}
    const QString& name() const { return m_name; }
    const QString& value() const { return m_value; }
    void setValue(const QString& fragment) { m_value = fragment; }
    bool active() const { return m_active; }
    void setActive(bool on) { m_active = on; }
    QString expansion() const { return m_active ? m_value : QString(); }

private:
    QString m_name;
    QString m_value;
    bool m_active = true;
};

class Macros {
public:
    Macro& operator[](const QString& name);
    Macro* find(const QString& name);
    const Macro* find(const QString& name) const;
    bool contains(const QString& name) const { return find(name) != nullptr; }
    void reshape(const QStringList& names);
    qsizetype size() const { return qsizetype(m_items.size()); }
    Macro& at(qsizetype i) { return m_items[size_t(i)]; }
    const Macro& at(qsizetype i) const { return m_items[size_t(i)]; }

private:
    std::deque<Macro> m_items;
};

} // namespace corvane::db
