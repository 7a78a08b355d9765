// The real logs beside the checkout (../shared/data/real). A developer's checkout may lack them,
// and their tests then skip; where QUELBRIN_REQUIRE_REAL_DATA=1 (the CI run) a missing folder or
// log fails the test instead, so that the tests cannot pass by having read nothing.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace quelbrin::test {

inline bool RealDataRequired() {
    const char* pszRequired = std::getenv("QUELBRIN_REQUIRE_REAL_DATA");
    return pszRequired != nullptr && std::string_view(pszRequired) == "1";
}

}  // namespace quelbrin::test

// Ends the test when `path` (a real log or their folder) is missing: a failure where the real
// logs are required, a skip elsewhere.
#define QUELBRIN_NEED_REAL_DATA(path)                                                    \
    do {                                                                                 \
        if (!std::filesystem::exists(path)) {                                            \
            if (::quelbrin::test::RealDataRequired()) {                                  \
                FAIL() << "QUELBRIN_REQUIRE_REAL_DATA=1 and no real logs at " << (path); \
            }                                                                            \
            GTEST_SKIP() << "no real logs beside the checkout: " << (path);              \
        }                                                                                \
    } while (false)
