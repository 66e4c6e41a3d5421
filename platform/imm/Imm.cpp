// Input Method Manager over SDL2 text input and editing events.
#include "platform/imm/Imm.h"

#include <SDL2/SDL.h>

#include <deque>
#include <mutex>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kMaxQueued = 4096;

struct InputMessage {
  UINT message;
  WPARAM wParam;
};

struct ImmState {
  std::mutex lock;
  bool open = true;
  std::deque<InputMessage> queue;
  std::u16string composition;
  LONG cursor = 0;  // in UTF-16 units
};

ImmState& State() {
  static ImmState state;
  return state;
}

// The one input context: any non-null value identifies it.
HIMC TheContext() { return reinterpret_cast<HIMC>(&State()); }

// Length of the UTF-8 sequence a lead byte starts, 0 for a byte that
// cannot lead one.
int SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 0;
}

// The code point at text[i] and its length in bytes; U+FFFD and 1 byte for
// a malformed sequence.  Never reads past the text.
char32_t DecodeAt(std::string_view text, std::size_t i, std::size_t* length) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  const int n = SequenceLength(lead);
  *length = 1;
  if (n == 0 || i + static_cast<std::size_t>(n) > text.size()) return 0xFFFD;
  char32_t cp = n == 1 ? lead : lead & (0x7F >> n);
  for (int k = 1; k < n; ++k) {
    const unsigned char c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  *length = static_cast<std::size_t>(n);
  return cp;
}

// UTF-8 to UTF-16.  `unitsBefore` receives the UTF-16 length of the first
// `codePoints` code points when asked for.
std::u16string Utf8ToUtf16(std::string_view text, std::size_t codePoints = 0, LONG* unitsBefore = nullptr) {
  std::u16string out;
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++seen) {
    if (unitsBefore != nullptr && seen == codePoints) *unitsBefore = static_cast<LONG>(out.size());
    std::size_t length = 1;
    const char32_t cp = DecodeAt(text, i, &length);
    i += length;
    if (cp >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  if (unitsBefore != nullptr && seen <= codePoints) *unitsBefore = static_cast<LONG>(out.size());
  return out;
}

void Queue(ImmState& s, UINT message, WPARAM wParam) {
  if (s.queue.size() < kMaxQueued) s.queue.push_back(InputMessage{message, wParam});
}

void OnText(ImmState& s, const char* text) {
  for (char16_t unit : Utf8ToUtf16(text)) Queue(s, WM_CHAR, unit);
}

void OnEditing(ImmState& s, const char* text, int start) {
  if (!s.open) return;
  s.cursor = 0;
  s.composition = Utf8ToUtf16(text, start < 0 ? 0 : static_cast<std::size_t>(start), &s.cursor);
}

// The editing keys, as the window procedure would see them.  While the
// input method composes, the keys are its own.
void OnKey(ImmState& s, const SDL_KeyboardEvent& key) {
  if (!s.composition.empty()) return;
  switch (key.keysym.scancode) {
    case SDL_SCANCODE_BACKSPACE: Queue(s, WM_CHAR, VK_BACK); break;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: Queue(s, WM_CHAR, VK_RETURN); break;
    case SDL_SCANCODE_ESCAPE: Queue(s, WM_CHAR, VK_ESCAPE); break;
    case SDL_SCANCODE_LEFT: Queue(s, WM_KEYDOWN, VK_LEFT); break;
    case SDL_SCANCODE_RIGHT: Queue(s, WM_KEYDOWN, VK_RIGHT); break;
    case SDL_SCANCODE_HOME: Queue(s, WM_KEYDOWN, VK_HOME); break;
    case SDL_SCANCODE_END: Queue(s, WM_KEYDOWN, VK_END); break;
    case SDL_SCANCODE_DELETE: Queue(s, WM_KEYDOWN, VK_DELETE); break;
    default: break;
  }
}

int SDLCALL Watch(void*, SDL_Event* event) {
  ImmState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  switch (event->type) {
    case SDL_TEXTINPUT: OnText(s, event->text.text); break;
    case SDL_TEXTEDITING: OnEditing(s, event->edit.text, event->edit.start); break;
    case SDL_TEXTEDITING_EXT:
      if (event->editExt.text != nullptr) OnEditing(s, event->editExt.text, event->editExt.start);
      break;
    case SDL_KEYDOWN: OnKey(s, event->key); break;
    default: break;
  }
  return 0;
}

bool IsContext(HIMC context) { return context == TheContext(); }

}  // namespace

HIMC WINAPI ImmGetContext(HWND) {
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  // A restarted SDL event loop has dropped the watch: put it back once.
  SDL_DelEventWatch(Watch, nullptr);
  SDL_AddEventWatch(Watch, nullptr);
  return TheContext();
}

BOOL WINAPI ImmReleaseContext(HWND, HIMC context) { return IsContext(context) ? TRUE : FALSE; }

HIMC WINAPI ImmAssociateContext(HWND, HIMC context) {
  static HIMC associated = TheContext();
  const HIMC previous = associated;
  associated = context;
  if (context != nullptr)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
  return previous;
}

BOOL WINAPI ImmSetOpenStatus(HIMC context, BOOL open) {
  if (!IsContext(context)) return FALSE;
  ImmState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.open = open != FALSE;
  if (!s.open) {
    s.composition.clear();
    s.cursor = 0;
  }
  return TRUE;
}

BOOL WINAPI ImmGetOpenStatus(HIMC context) {
  if (!IsContext(context)) return FALSE;
  ImmState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.open ? TRUE : FALSE;
}

LONG WINAPI ImmGetCompositionStringW(HIMC context, DWORD index, LPVOID buffer, DWORD bytes) {
  if (!IsContext(context)) return IMM_ERROR_GENERAL;
  ImmState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  switch (index) {
    case GCS_CURSORPOS: return s.cursor;
    case GCS_RESULTSTR: return 0;
    case GCS_COMPSTR: {
      const DWORD need = static_cast<DWORD>(s.composition.size() * sizeof(WCHAR));
      if (buffer == nullptr || bytes == 0) return static_cast<LONG>(need);
      const DWORD copied = (bytes < need ? bytes : need) / sizeof(WCHAR) * sizeof(WCHAR);
      std::char_traits<char16_t>::copy(static_cast<char16_t*>(buffer), s.composition.data(), copied / sizeof(WCHAR));
      return static_cast<LONG>(copied);
    }
    default: return IMM_ERROR_GENERAL;
  }
}

BOOL WINAPI ImmNotifyIME(HIMC context, DWORD action, DWORD index, DWORD) {
  if (!IsContext(context) || action != NI_COMPOSITIONSTR) return FALSE;
  if (index != CPS_CANCEL && index != CPS_COMPLETE) return FALSE;
  {
    ImmState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.composition.clear();
    s.cursor = 0;
  }
  if (index == CPS_CANCEL && SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ClearComposition();
  return TRUE;
}

BOOL WINAPI ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form) {
  if (!IsContext(context) || form == nullptr) return FALSE;
  SDL_Rect rect{form->ptCurrentPos.x, form->ptCurrentPos.y, 1, 1};
  SDL_SetTextInputRect(&rect);
  return TRUE;
}

DWORD WINAPI ImmGetCandidateListW(HIMC, DWORD, LPVOID, DWORD) { return 0; }

BOOL ImmReadInputMessage(UINT* message, WPARAM* wParam) {
  ImmState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.queue.empty()) return FALSE;
  const InputMessage m = s.queue.front();
  s.queue.pop_front();
  if (message != nullptr) *message = m.message;
  if (wParam != nullptr) *wParam = m.wParam;
  return TRUE;
}

void ImmClearInput() {
  ImmState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.queue.clear();
  s.composition.clear();
  s.cursor = 0;
}
