#pragma once

#include <system_error>
#include <thread>

namespace quelbrin {

// Runs `first` on this thread and `second` on another at once, and returns when both are done.
// Where no thread can be started, both run here, one after the other. Neither may throw: an
// exception on the other thread would end the program.
template <typename First, typename Second>
void RunOnTwoCores(const First& first, const Second& second) {
    std::thread other;
    try {
        other = std::thread([&second] { second(); });
    } catch (const std::system_error&) {
        first();
        second();
        return;
    }
    first();
    other.join();
}

}  // namespace quelbrin
