#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quelbrin {

// The three values that a well-formed line yields.
struct ParsedLine {
    std::string_view host;
    std::int32_t nStatus = 0;
    std::int64_t nSize = 0;
};

// Where SplitLogLine found the delimiters of a well-formed line, for the panels' fields.
struct LineMarks {
    std::size_t nOpen = 0;       // the first '['
    std::size_t nClose = 0;      // the first ']' (it may come before the '[')
    std::size_t nQuote1 = 0;     // the quote that opens the request
    std::size_t nQuote2 = 0;     // the quote that closes it
    std::size_t nSizeSpace = 0;  // the space before the size
};

}  // namespace quelbrin
