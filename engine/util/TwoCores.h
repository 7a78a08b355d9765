#pragma once

#include <exception>
#include <system_error>
#include <thread>

namespace quelbrin {

// Runs `first` on this thread and `second` on another at once, and returns when both are done.
// Where no thread can be started, both run here, one after the other. An exception from either
// (out of memory, say) reaches the caller once both have ended, the first one's before the
// second's.
template <typename First, typename Second>
void RunOnTwoCores(const First& first, const Second& second) {
    std::exception_ptr secondFailure;
    std::thread other;
    try {
        other = std::thread([&second, &secondFailure] {
            try {
                second();
            } catch (...) {
                secondFailure = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        first();
        second();
        return;
    }
    try {
        first();
    } catch (...) {
        other.join();
        throw;
    }
    other.join();
    if (secondFailure) std::rethrow_exception(secondFailure);
}

}  // namespace quelbrin
