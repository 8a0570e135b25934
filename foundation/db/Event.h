#pragma once

#include <functional>
#include <vector>

namespace corvane::db {

// A dataset event: handlers run in the order they were added (a derived form adds its own after the
// base's). A handler that throws stops the others and the step they belong to.
template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    void add(Handler h) { m_handlers.push_back(std::move(h)); }
    Event& operator+=(Handler h)
    {
        add(std::move(h));
        return *this;
    }
    void clear() { m_handlers.clear(); }
    bool isAssigned() const { return !m_handlers.empty(); }

    void operator()(Args... args) const
    {
        if (m_handlers.empty())
            return;
        const auto handlers = m_handlers; // a handler may add or clear handlers
        for (const auto& h : handlers)
            h(args...);
    }

private:
    std::vector<Handler> m_handlers;
};

} // namespace corvane::db
