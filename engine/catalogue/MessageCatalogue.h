// The message catalogue: every user-visible text of the engine is written as its
// Japanese key and looked up here for the current user-interface language.
#pragma once

#include <cstdint>
#include <string>

// Language of user-visible texts: 0 Japanese, 1 English; any other value selects
// no texts, so every lookup yields "<ERROR STRING>". Starts at 1.
extern int32_t UiLanguage;

// The key's text in the current language as zero-terminated UTF-8, or the static
// "<ERROR STRING>" when the key is not in the table. A found text lives in a ring
// of 30 buffers and stays unchanged through the next 29 lookups that find their key.
// Safe to call from several threads at once.
const char* GetMessageTextUtf8(std::u16string key);

// The same lookup (it takes a ring slot too), copied out before another thread can
// reuse the slot: for threads other than the main thread, such as the download worker.
std::string GetMessageTextUtf8Copy(std::u16string key);

// The key's text in the current language as zero-terminated UTF-16, or the static
// u"<ERROR STRING>". The pointer stays valid until this lookup is next called after
// `UiLanguage` has changed.
const char16_t* GetMessageTextWide(std::u16string key);
