// Fuzz target: a text of any bytes through tokenising, expansion, restoring,
// the old-form upgrade and backslash decoding.  Token positions stay inside
// their text and in order; every routine ends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/presentation/TextCodes.h"

namespace {

void CheckTokens(const std::string& text, bool valuesOnly) {
  std::vector<int32_t> tokens, positions;
  TokenizeTextControlCodes(text, tokens, positions, valuesOnly);
  if (tokens.size() != positions.size()) __builtin_trap();
  for (size_t k = 0; k < positions.size(); ++k) {
    if (positions[k] < 0 || static_cast<size_t>(positions[k]) >= text.size()) __builtin_trap();
    if (k > 0 && positions[k] <= positions[k - 1]) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckTokens(text, false);
  CheckTokens(text, true);
  const bool valuesOnly = size > 0 && (data[0] & 1);
  const std::string expanded = ExpandTextControlCodes(text, 1, 0, 1, valuesOnly, false, nullptr, nullptr, size > 1 && (data[1] & 1));
  CheckTokens(expanded, false);
  RestoreTextControlCodes(expanded);
  DecodeEscapedBackslashes(expanded);
  UpgradeEncodedTextCodes(text);
  return 0;
}
