// The few character scans the stand-ins read GLSL text with (regular
// expressions cost a great deal for each shader a device makes).
#pragma once

#include <cstddef>
#include <string>

inline bool GLSL_IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
inline bool GLSL_IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool GLSL_IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
inline bool GLSL_IsNameChar(char c) { return GLSL_IsNameStart(c) || GLSL_IsDigit(c); }
// Whether a word may start at `at`: nothing of a name stands before it.
inline bool GLSL_StartsAWord(const std::string& text, std::size_t at) {
  return at == 0 || !GLSL_IsNameChar(text[at - 1]);
}
inline std::size_t GLSL_AfterBlanks(const std::string& text, std::size_t at) {
  while (at < text.size() && GLSL_IsBlank(text[at])) ++at;
  return at;
}
