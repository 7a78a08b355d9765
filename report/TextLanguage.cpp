/*
 * Decides between Chinese and English texts and finds the English for a source text. Locale values
 * are reduced to one of the two languages, but reading the environment changes nothing by itself:
 * the result must be passed to the setter. Both lookups read the stored choice at each call, so a
 * text fetched before a change keeps its old language.
 */
#include "report/TextLanguage.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "report/EnglishTexts.h"

namespace quelbrin {
namespace {

// Atomic so that threads may read it while another sets it; relaxed order is enough because no
// other data is published through it.
std::atomic<TextLanguage> g_language{TextLanguage::kChinese};

bool IsEnglishLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    if (!locale.starts_with("en")) return false;
    // The size test comes first so that locale[2] exists when it is read: "en" passes by length,
    // "en_US.UTF-8" by its '_', and "eng" fails on 'g'.
    return locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@';
}

// An unset variable gives the same empty view as an empty one. The view points into the
// environment's own storage, so it must be used before the environment changes.
std::string_view Variable(const char* pszName) {
    const char* pszValue = std::getenv(pszName);
    return pszValue != nullptr ? std::string_view(pszValue) : std::string_view();
}

// Binary search, so the table must be sorted by the ascending byte order of pszSource; an entry
// out of place can be missed, and its text then stays Chinese.
const res::EnglishText* FindEnglish(std::string_view source) {
    const res::EnglishText* const pBegin = res::kEnglishTexts;
    const res::EnglishText* const pEnd = pBegin + res::kEnglishTextCount;
    const res::EnglishText* p = std::lower_bound(
        pBegin, pEnd, source, [](const res::EnglishText& text, std::string_view s) {
            return std::string_view(text.pszSource) < s;
        });
    // lower_bound gives the first entry not less than `source`, which may be the end or a
    // different text, hence both tests.
    return p != pEnd && std::string_view(p->pszSource) == source ? p : nullptr;
}

}  // namespace

TextLanguage LanguageOfLocale(std::string_view lcAll, std::string_view lcMessages,
                              std::string_view lang) {
    // The first value that is not empty decides, even when it is not English: LC_ALL=C with
    // LANG=en_US.UTF-8 gives Chinese.
    for (const std::string_view locale : {lcAll, lcMessages, lang}) {
        if (!locale.empty())
            return IsEnglishLocale(locale) ? TextLanguage::kEnglish : TextLanguage::kChinese;
    }
    return TextLanguage::kChinese;
}

TextLanguage LanguageOfEnvironment() {
    return LanguageOfLocale(Variable("LC_ALL"), Variable("LC_MESSAGES"), Variable("LANG"));
}

void SetTextLanguage(TextLanguage language) {
    g_language.store(language, std::memory_order_relaxed);
}

TextLanguage GetTextLanguage() {
    return g_language.load(std::memory_order_relaxed);
}

const char* Localized(const char* pszSource) {
    if (GetTextLanguage() != TextLanguage::kEnglish) return pszSource;
    // The pointer becomes a string_view here, so it must not be null.
    const res::EnglishText* pText = FindEnglish(pszSource);
    return pText != nullptr ? pText->pszEnglish : pszSource;
}

// The result views either the table or the caller's own characters, so it must not outlive
// `source`.
std::string_view Localized(std::string_view source) {
    if (GetTextLanguage() != TextLanguage::kEnglish) return source;
    const res::EnglishText* pText = FindEnglish(source);
    return pText != nullptr ? std::string_view(pText->pszEnglish) : source;
}

}  // namespace quelbrin
