#include "Source/Library/Main/VrInputString_Internal.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "Source/Library/Main/VrChar.h"

using namespace ViRer;

namespace {

void Type(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
  SDL_PushEvent(&e);
}

void Compose(const char* utf8, int cursor) {
  SDL_Event e{};
  e.type = SDL_TEXTEDITING;
  SDL_strlcpy(e.edit.text, utf8, sizeof e.edit.text);
  e.edit.start = cursor;
  SDL_PushEvent(&e);
}

void Press(SDL_Scancode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = key;
  SDL_PushEvent(&e);
}

std::string Text(int handle) {
  char buffer[256];
  EXPECT_EQ(GetKeyInputText(buffer, handle, sizeof buffer), 0);
  return buffer;
}

class KeyInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
    SelectNarrowCharCode(VR_CHARCODE_UTF8);
    ASSERT_EQ(InitializeKeyInputBuffer(), 0);
    SetImeUseFlag(0);
  }
  void TearDown() override {
    TerminateKeyInputBuffer();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Quit();
  }
  int Open(int maxLength, int cancel = 0) {
    const int handle = CreateKeyInputHandle(maxLength, cancel, 0, 0, 0);
    EXPECT_NE(handle, -1);
    EXPECT_EQ(ActivateKeyInputHandle(handle), 0);
    return handle;
  }
};

TEST_F(KeyInput, TypingBackspaceAndConfirm) {
  Press(SDL_SCANCODE_RETURN);  // the key that opened the field: not for it
  const int h = Open(20);
  Type("ab");
  Type("c");
  Press(SDL_SCANCODE_BACKSPACE);
  Type("d");
  EXPECT_EQ(CheckKeyInputState(h), KEYINPUT_EDITING);
  EXPECT_EQ(Text(h), "abd");
  Press(SDL_SCANCODE_RETURN);
  EXPECT_EQ(CheckKeyInputState(h), KEYINPUT_CONFIRMED);
  Type("x");  // after the end nothing changes
  EXPECT_EQ(Text(h), "abd");
}

TEST_F(KeyInput, EscapeCancelsOnlyWithTheCancelFlag) {
  const int keep = Open(10, 0);
  Type("a");
  Press(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(CheckKeyInputState(keep), KEYINPUT_EDITING);
  EXPECT_EQ(Text(keep), "a");
  const int cancel = Open(10, 1);
  Press(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(CheckKeyInputState(cancel), KEYINPUT_CANCELLED);
  EXPECT_EQ(CheckKeyInputState(keep), KEYINPUT_EDITING);
}

TEST_F(KeyInput, MaximumLengthNeverSplitsACharacter) {
  const int h = Open(3);
  Type("abcdef");
  EXPECT_EQ(Text(h), "abc");
  Press(SDL_SCANCODE_BACKSPACE);
  Type("\xF0\x9F\x98\x80");  // a pair of units: one unit is left, so refused
  EXPECT_EQ(Text(h), "ab");
  Press(SDL_SCANCODE_BACKSPACE);
  Type("\xF0\x9F\x98\x80");
  EXPECT_EQ(Text(h), "a\xF0\x9F\x98\x80");
  Press(SDL_SCANCODE_BACKSPACE);  // the whole pair goes
  EXPECT_EQ(Text(h), "a");
}

TEST_F(KeyInput, CursorKeysEditInside) {
  const int h = Open(10);
  Type("abc");
  Press(SDL_SCANCODE_LEFT);
  Press(SDL_SCANCODE_LEFT);
  Type("X");
  EXPECT_EQ(Text(h), "aXbc");
  EXPECT_EQ(GetKeyInputCursorPosition(h), 2);
  Press(SDL_SCANCODE_DELETE);
  EXPECT_EQ(Text(h), "aXc");
  Press(SDL_SCANCODE_HOME);
  Press(SDL_SCANCODE_BACKSPACE);  // nothing before the start
  Press(SDL_SCANCODE_LEFT);
  Type("<");
  Press(SDL_SCANCODE_END);
  Press(SDL_SCANCODE_DELETE);  // nothing after the end
  Type(">");
  EXPECT_EQ(Text(h), "<aXc>");
}

TEST_F(KeyInput, CompositionIsKeptAndItsResultTyped) {
  const int h = Open(10);
  SetImeUseFlag(1);
  Compose("にほ", 1);
  Press(SDL_SCANCODE_BACKSPACE);  // the input method's own while composing
  EXPECT_EQ(CheckKeyInputState(h), KEYINPUT_EDITING);
  EXPECT_EQ(std::u16string(KeyInputSystem.ImeText), u"にほ");
  EXPECT_EQ(KeyInputSystem.ImeCursor, 1);
  EXPECT_EQ(Text(h), "");
  Compose("", 0);
  Type("日本");
  EXPECT_EQ(CheckKeyInputState(h), KEYINPUT_EDITING);
  EXPECT_EQ(KeyInputSystem.ImeTextLength, 0);
  EXPECT_EQ(Text(h), "日本");

  SetImeUseFlag(0);  // closed: composition is not shown
  Compose("ご", 1);
  CheckKeyInputState(h);
  EXPECT_EQ(KeyInputSystem.ImeTextLength, 0);
}

TEST_F(KeyInput, HandleLimitsAndInvalidHandles) {
  EXPECT_EQ(CreateKeyInputHandle(0, 0, 0, 0, 0), -1);
  EXPECT_EQ(CreateKeyInputHandle(-5, 0, 0, 0, 0), -1);
  int handles[MAX_KEYINPUT_NUM];
  for (int& h : handles) {
    h = CreateKeyInputHandle(4, 0, 0, 0, 0);
    ASSERT_NE(h, -1);
  }
  EXPECT_EQ(CreateKeyInputHandle(4, 0, 0, 0, 0), -1);
  ASSERT_EQ(ActivateKeyInputHandle(handles[0]), 0);
  EXPECT_EQ(DeleteKeyInputHandle(handles[0]), 0);
  EXPECT_EQ(GetActiveKeyInputHandle(), -1);
  char buffer[8];
  EXPECT_EQ(CheckKeyInputState(handles[0]), -1);
  EXPECT_EQ(GetKeyInputText(buffer, handles[0], sizeof buffer), -1);
  EXPECT_EQ(SetKeyInputHandleText("a", handles[0]), -1);
  EXPECT_EQ(ActivateKeyInputHandle(handles[0]), -1);
  EXPECT_EQ(DrawKeyInputHandle(0, 0, handles[0], 1), -1);
  EXPECT_EQ(DrawKeyInputHandle(0, 0, handles[1], 1), 0);
  EXPECT_EQ(ActivateKeyInputHandle(-1), 0);
}

TEST_F(KeyInput, SetTextIsCutToTheLengthAndReadBackBounded) {
  const int h = Open(4);
  ASSERT_EQ(SetKeyInputHandleText("ab日本語", h), 0);
  EXPECT_EQ(Text(h), "ab日本");
  EXPECT_EQ(GetKeyInputCursorPosition(h), 4);
  EXPECT_EQ(GetKeyInputText(nullptr, h, 0), 9);  // 2 + 3 + 3 bytes and the terminator
  char small[6];
  ASSERT_EQ(GetKeyInputText(small, h, sizeof small), 0);
  EXPECT_STREQ(small, "ab日");  // cut at a whole character
  WCHAR wide[3];
  ASSERT_EQ(GetKeyInputTextW(wide, h, 3), 0);
  EXPECT_EQ(std::u16string(wide), u"ab");
}

TEST_F(KeyInput, OptionFlagsFilterCharacters) {
  struct Case {
    int single, num, wide;
    const char* typed;
    const char* kept;
  } cases[] = {
      {1, 0, 0, "a日b", "ab"},
      {0, 1, 0, "-1-2x3", "-123"},
      {0, 0, 1, "a日b本", "日本"},
  };
  for (const Case& c : cases) {
    const int h = CreateKeyInputHandle(10, 0, c.single, c.num, c.wide);
    ASSERT_EQ(ActivateKeyInputHandle(h), 0);
    for (const char* p = c.typed; *p != 0;) {
      const int n = CharCode_GetCharBytes(VR_CHARCODE_UTF8, p);
      Type(std::string(p, static_cast<std::size_t>(n)).c_str());
      p += n;
    }
    EXPECT_EQ(Text(h), c.kept) << c.typed;
    DeleteKeyInputHandle(h);
  }
}

TEST_F(KeyInput, ColorsNotGivenFollowTheirRules) {
  constexpr ULONGLONG N = KEYINPUT_COLOR_NONE;
  SetKeyInputColors(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17);
  SetKeyInputColors(N, N, 33, N, N, N, N, N, N, N, N, N, N, N, N, N, N);
  const ULONGLONG want[KEYINPUT_COLOR_NUM] = {1, 2, 33, 4, 5, 6, 7, 8, 9, 10, 33, 0, 0xFFFFFF, 0, 0x808080, 16, 17};
  for (int i = 0; i < KEYINPUT_COLOR_NUM; ++i) EXPECT_EQ(KeyInputSystem.Colors[i], want[i]) << "slot " << i + 1;
  SetKeyInputColors(N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N);
  EXPECT_EQ(KeyInputSystem.Colors[10], 33u);  // slot 3 not given: slot 11 kept
}

}  // namespace
