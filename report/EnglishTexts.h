#pragma once

#include <cstddef>

// The English of the interface texts, made at build time from translations/quelbrin_en.ts (by
// tools/ts-to-cpp.py), the one file the window's translation is compiled from as well.
namespace quelbrin::res {

struct EnglishText {
    const char* pszSource;  // the Chinese text of res/, UTF-8
    const char* pszEnglish;
};

// Sorted by the source's bytes.
extern const EnglishText kEnglishTexts[];
extern const std::size_t kEnglishTextCount;

}  // namespace quelbrin::res
