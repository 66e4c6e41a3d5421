// Message boxes where the platform's box fails: the stand-in draws its own
// box, which shows the caption, every line of the text and the buttons, and
// answers with the button the keys or a click pressed.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "platform/user/User.h"
#include "platform/user/UserMessageBox.h"
#include "platform/user/User_Internal.h"

namespace {

struct Press {
  bool click;           // a click on the button `index`, else the key
  SDL_Scancode key;
  int index;
};

struct BoxRun {
  std::vector<Press> presses;  // pushed once the box was first drawn
  int draws = 0;
  std::string title;
  UserOwnMessageBox box;
  int width = 0, height = 0;
  std::vector<Uint32> rgb;  // 0xRRGGBB, rows top first
  Uint32 At(int x, int y) const { return rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

int PlatformBoxFails(const SDL_MessageBoxData*, int*) { return -1; }
bool WindowsAreSeen() { return true; }

void ReadSurface(SDL_Window* window, BoxRun* run) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(SDL_LockSurface(surface), 0);
  run->width = surface->w, run->height = surface->h;
  run->rgb.assign(static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h), 0);
  for (int y = 0; y < surface->h; ++y)
    for (int x = 0; x < surface->w; ++x) {
      Uint32 pixel = 0;
      std::memcpy(&pixel,
                  static_cast<const Uint8*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch +
                      static_cast<size_t>(x) * surface->format->BytesPerPixel,
                  surface->format->BytesPerPixel);
      Uint8 r, g, b;
      SDL_GetRGB(pixel, surface->format, &r, &g, &b);
      run->rgb[static_cast<size_t>(y) * static_cast<size_t>(surface->w) + x] = Uint32(r) << 16 | Uint32(g) << 8 | b;
    }
  SDL_UnlockSurface(surface);
}

void OnDrawn(SDL_Window* window, const UserOwnMessageBox& box, void* context) {
  BoxRun* run = static_cast<BoxRun*>(context);
  if (run->draws++ == 0)
    for (const Press& p : run->presses) {
      const Uint32 id = SDL_GetWindowID(window);
      SDL_Event e{};
      if (p.click) {
        const RECT& r = box.buttonRects[static_cast<size_t>(p.index)];
        for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
          e.type = type;
          e.button = SDL_MouseButtonEvent{type, 0, id, 0, SDL_BUTTON_LEFT, 0, 1, 0,
                                          int(r.left + r.right) / 2, int(r.top + r.bottom) / 2};
          SDL_PushEvent(&e);
        }
      } else {
        e.type = SDL_KEYDOWN;
        e.key.windowID = id;
        e.key.keysym.scancode = p.key;
        SDL_PushEvent(&e);
      }
    }
  run->title = SDL_GetWindowTitle(window);
  run->box = box;
  ReadSurface(window, run);
}

bool Dark(Uint32 rgb) { return ((rgb >> 16) & 0xFF) < 96 && ((rgb >> 8) & 0xFF) < 96 && (rgb & 0xFF) < 96; }

int DarkPixelsIn(const BoxRun& run, const RECT& r) {
  int dark = 0;
  for (int y = int(r.top); y < int(r.bottom) && y < run.height; ++y)
    for (int x = int(r.left); x < int(r.right) && x < run.width; ++x) dark += Dark(run.At(x, y)) ? 1 : 0;
  return dark;
}

TEST(UserMessageBox, WhereThePlatformBoxFailsTheStandInShowsItsTextAndButtons) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
  struct Case {
    UINT type;
    std::vector<Press> presses;
    std::vector<std::string> labels;
    int answer;
  };
  const Case cases[] = {
      {MB_OK, {{false, SDL_SCANCODE_RETURN, 0}}, {"OK"}, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, {{false, SDL_SCANCODE_RETURN, 0}}, {"OK", "Cancel"}, IDCANCEL},
      {MB_OKCANCEL, {{false, SDL_SCANCODE_ESCAPE, 0}}, {"OK", "Cancel"}, IDCANCEL},
      {MB_YESNO, {{true, SDL_SCANCODE_UNKNOWN, 1}}, {"Yes", "No"}, IDNO},
      {MB_YESNOCANCEL, {{false, SDL_SCANCODE_RIGHT, 0}, {false, SDL_SCANCODE_SPACE, 0}}, {"Yes", "No", "Cancel"}, IDNO},
  };
  const std::u16string text = u"前回の起動失敗を検知しました。\r\n\r\n- Game.ini: SoftModeFlag=1";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labels.back() + " " + std::to_string(c.answer));
    BoxRun run;
    run.presses = c.presses;
    const UserMessageBoxSteps steps{PlatformBoxFails, WindowsAreSeen, OnDrawn, &run};
    User_SetMessageBoxSteps(&steps);
    EXPECT_EQ(MessageBoxW(nullptr, text.c_str(), u"起動中です", c.type), c.answer);
    User_SetMessageBoxSteps(nullptr);
    ASSERT_GE(run.draws, 1);
    EXPECT_EQ(run.title, "起動中です");
    EXPECT_EQ(run.box.buttonLabels, c.labels);
    ASSERT_EQ(run.box.lines.size(), 3u);
    EXPECT_EQ(run.box.lines[2], u"- Game.ini: SoftModeFlag=1");
    // Each line shows as dark text where it is drawn; the empty one shows nothing.
    EXPECT_GT(DarkPixelsIn(run, run.box.lineRects[0]), 100);
    EXPECT_EQ(DarkPixelsIn(run, run.box.lineRects[1]), 0);
    EXPECT_GT(DarkPixelsIn(run, run.box.lineRects[2]), 50);
    // Each button: a frame unlike the box's face around a dark label.
    ASSERT_EQ(run.box.buttonRects.size(), c.labels.size());
    for (const RECT& r : run.box.buttonRects) {
      EXPECT_NE(run.At(int(r.left), int(r.top)), run.At(2, 2));
      EXPECT_GT(DarkPixelsIn(run, RECT{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3}), 10);
    }
    EXPECT_EQ(run.At(2, 2), 0xF0F0F0u) << "the box's face";
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void RaiseTerminationOnFirstDraw(SDL_Window*, const UserOwnMessageBox&, void* context) {
  if ((*static_cast<int*>(context))++ == 0) std::raise(SIGTERM);
}

// SIGTERM while the box waits: the default button answers, and the request
// stays for the program's own loop to end the program.
TEST(UserMessageBox, ATerminationSignalAnswersTheStandInBoxWithItsDefault) {
  ASSERT_EQ(SDL_WasInit(SDL_INIT_EVENTS), 0u);
  User_TakeTerminationSignals();
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
  int draws = 0;
  const UserMessageBoxSteps steps{PlatformBoxFails, WindowsAreSeen, RaiseTerminationOnFirstDraw, &draws};
  User_SetMessageBoxSteps(&steps);
  EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
  User_SetMessageBoxSteps(nullptr);
  EXPECT_EQ(draws, 1);
  EXPECT_TRUE(User_TakeTerminationRequest());
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  std::signal(SIGTERM, SIG_DFL);
}

}  // namespace
