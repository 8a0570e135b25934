#pragma once

#include <exception>

namespace corvane::db {

// The silent abort: a handler throws it to cancel the step it runs in. The dataset leaves its state
// as it was before the step and passes the exception on; the top level swallows it without a message.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

} // namespace corvane::db
