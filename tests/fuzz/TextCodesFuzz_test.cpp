// Runs the text-code fuzz target over texts full of codes with cuts, flips
// and random bytes.
#include <gtest/gtest.h>

#include "tests/fixtures/VariableStoreGame.h"

#include <cstdint>
#include <string>

#include "engine/data/CommonEvent.h"
#include "engine/data/Database.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/interpreter/VariableStore.h"

extern "C" int FuzzTextCodesInput(const uint8_t* data, size_t size);

namespace {

// A linear congruential step modulo 2^32. The lowest bits of such a generator repeat after a few
// steps, and the callers take small remainders such as % 4, so the low eight bits are shifted away
// first.
uint32_t Next(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

void Quiet(const std::string&, const std::string&, const std::string&) {}

// The length goes along with the pointer, so zero bytes made by a mutation are fed too and do not
// end the text.
int Feed(const std::string& text) {
  return FuzzTextCodesInput(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace

TEST(TextCodesFuzz, MutatedTextsStayInBounds) {
  ReportInterpreterError = &Quiet;
  // The seeds name variables and database cells, so the store they are read from has to exist
  // before the first text is fed. It is destroyed after the last.
  MakeVariableStoreGame(20);
  const std::string seeds[] = {
      "\\v[\\v[3]]\\s[1]\\self[2]\\cself[7]\\sys[5]\\sysS[3]\\udb[1:2:3]\\cdb[0:1]\\sdb[2]\\pic[1]",
      "\\c[3]\\font[2]\\f[20]\\m[30]\\E\\N\\-[5]\\r[base,ruby]\\>\\<\\sp[9]\\.\\!\\^\\space[4]<L><C><R>",
      "\\i[1]\\img[a.png]\\mx[1]\\my[2]\\A+\\A-\\ax[3]\\ay[4]\\iS[5]\\cE[1]\\imgS[b]\\wE[2]\\cS[3]\\isize[50]",
      "\\bx[1]\\f+[2]\\sh+\\sh-\\\\\\q@5\n\r\n\xE3\x81\x82\x01\x06\x02\x0E\x0E\x0E\x01\x01\x05",
  };
  uint32_t state = 7;
  for (const std::string& seed : seeds) {
    ASSERT_EQ(Feed(seed), 0);
    // Both ends count: the empty text and the whole seed are fed as well.
    for (size_t cut = 0; cut <= seed.size(); ++cut) Feed(seed.substr(0, cut));
    for (int i = 0; i < 300; ++i) {
      std::string m = seed;
      for (int e = 0, edits = 1 + int(Next(state) % 5); e < edits; ++e) {
        const size_t at = Next(state) % m.size();
        switch (Next(state) % 4) {
          case 0: m[at] = static_cast<char>(m[at] ^ (1 << (Next(state) % 8))); break;
          case 1: m[at] = '\x01'; break;
          case 2: m[at] = static_cast<char>(Next(state)); break;
          default: m.erase(at, 1 + Next(state) % 4); break;
        }
        // Keeps at least one character, since the next edit takes a remainder by the size.
        if (m.empty()) m = "\\";
      }
      Feed(m);
    }
  }
  VariableStoreDestroy(Variables);
}
