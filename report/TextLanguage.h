#pragma once

#include <string_view>

namespace quelbrin {

// The language of the human report and of the messages on a terminal. Chinese is the texts' own
// language (res/) and the default; English comes from translations/quelbrin_en.ts. The records
// for programs (TSV, JSON) never change with it.
enum class TextLanguage { kChinese, kEnglish };

// English when the locale that names the messages' language is an English one ("en",
// "en_US.UTF-8", "en_GB@euro"): the first of LC_ALL, LC_MESSAGES and LANG that is set and not
// empty, as POSIX orders them. Chinese for any other, for C and POSIX, and when none is set.
TextLanguage LanguageOfLocale(std::string_view lcAll, std::string_view lcMessages,
                              std::string_view lang);
// The same for this process's environment.
TextLanguage LanguageOfEnvironment();

// Chooses the language for the texts that follow (the report command does, once, before it
// runs); Chinese until then.
void SetTextLanguage(TextLanguage language);
TextLanguage GetTextLanguage();

// `pszSource`, a text of res/, in the chosen language: its English where English is chosen and
// the translation has it, else the text itself.
const char* Localized(const char* pszSource);
std::string_view Localized(std::string_view source);

}  // namespace quelbrin
