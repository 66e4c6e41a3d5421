// The clipboard over SDL's clipboard text, and the movable memory blocks
// through which clipboard data pass.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/user/User_Internal.h"

namespace {

// Stands in a block from GlobalAlloc until GlobalFree clears it; BlockOf takes a handle for a
// block only when it finds this value.
constexpr std::uint32_t kBlockMagic = 0x47424C4Bu;

// The handle is the address of this header, while GlobalLock gives out the address of data,
// aligned for any ordinary type. The block's bytes run on past data[1].
struct GlobalBlock {
  std::uint32_t magic;
  std::uint32_t locks;
  SIZE_T size;
  alignas(std::max_align_t) unsigned char data[1];
};

GlobalBlock* BlockOf(HGLOBAL handle) {
  auto* b = static_cast<GlobalBlock*>(handle);
  return b && b->magic == kBlockMagic ? b : nullptr;
}

bool g_open = false;
HGLOBAL g_given = nullptr;  // the block handed out by the last GetClipboardData

// The block handed out outlives CloseClipboard, but a pointer into it ends with the next
// successful read, EmptyClipboard or User_ResetClipboard.
void DropGiven() {
  if (g_given) GlobalFree(g_given);
  g_given = nullptr;
}

HGLOBAL BlockFromBytes(const void* bytes, SIZE_T size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!h) return nullptr;
  std::memcpy(GlobalLock(h), bytes, size);
  GlobalUnlock(h);
  return h;
}

// The text of a block, bounded by its size.
std::string TextOfBlock(UINT format, HGLOBAL data) {
  GlobalBlock* b = BlockOf(data);
  if (!b) return {};
  if (format == CF_UNICODETEXT) {
    const auto* units = reinterpret_cast<const WCHAR*>(b->data);
    // Whole units only: a size of 7 bytes gives 3, so an odd last byte is not read, and text
    // without a terminator ends with the block.
    std::size_t n = 0, max = b->size / sizeof(WCHAR);
    while (n < max && units[n]) ++n;
    return User_ToUtf8(units, n);
  }
  const auto* bytes = reinterpret_cast<const char*>(b->data);
  return std::string(bytes, strnlen(bytes, b->size));
}

}  // namespace

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
  // The cap keeps the sum of header and bytes from wrapping round to a small allocation.
  if (bytes > (SIZE_T{1} << 40)) return nullptr;
  void* raw =
      (flags & GMEM_ZEROINIT) ? std::calloc(1, sizeof(GlobalBlock) + bytes) : std::malloc(sizeof(GlobalBlock) + bytes);
  if (!raw) return nullptr;
  auto* b = static_cast<GlobalBlock*>(raw);
  b->magic = kBlockMagic;
  b->locks = 0;
  b->size = bytes;
  return b;
}

LPVOID WINAPI GlobalLock(HGLOBAL block) {
  GlobalBlock* b = BlockOf(block);
  if (!b) return nullptr;
  ++b->locks;
  return b->data;
}

BOOL WINAPI GlobalUnlock(HGLOBAL block) {
  GlobalBlock* b = BlockOf(block);
  if (!b || b->locks == 0) return FALSE;
  // TRUE means still locked: after two locks the first unlock gives TRUE, the second FALSE.
  return --b->locks > 0 ? TRUE : FALSE;
}

// Null means freed; a handle that is no block comes back unchanged. The lock count is not
// consulted.
HGLOBAL WINAPI GlobalFree(HGLOBAL block) {
  GlobalBlock* b = BlockOf(block);
  if (!b) return block;
  b->magic = 0;
  std::free(b);
  return nullptr;
}

SIZE_T WINAPI GlobalSize(HGLOBAL block) {
  GlobalBlock* b = BlockOf(block);
  return b ? b->size : 0;
}

BOOL WINAPI OpenClipboard(HWND) {
  if (g_open || !User_EnsureSDL()) return FALSE;
  g_open = true;
  return TRUE;
}

BOOL WINAPI CloseClipboard() {
  if (!g_open) return FALSE;
  g_open = false;
  return TRUE;
}

BOOL WINAPI EmptyClipboard() {
  if (!g_open) return FALSE;
  DropGiven();
  SDL_SetClipboardText("");
  return TRUE;
}

HANDLE WINAPI SetClipboardData(UINT format, HANDLE data) {
  if (!g_open || (format != CF_UNICODETEXT && format != CF_TEXT) || !BlockOf(data)) return nullptr;
  std::string text = TextOfBlock(format, data);
  // When SDL refuses the text, the block is not freed and stays the caller's.
  if (SDL_SetClipboardText(text.c_str()) != 0) return nullptr;
  GlobalFree(data);  // the clipboard owns the block from now on
  return data;
}

HANDLE WINAPI GetClipboardData(UINT format) {
  if (!g_open || (format != CF_UNICODETEXT && format != CF_TEXT) || !SDL_HasClipboardText()) return nullptr;
  char* utf8 = SDL_GetClipboardText();
  if (!utf8) return nullptr;
  // Dropped only once SDL has delivered text, so a failed read leaves the earlier block valid.
  DropGiven();
  if (format == CF_UNICODETEXT) {
    std::u16string text = User_ToUtf16(utf8);
    // One more unit for the terminator: "abc" takes 4.
    g_given = BlockFromBytes(text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  } else {
    g_given = BlockFromBytes(utf8, std::strlen(utf8) + 1);
  }
  SDL_free(utf8);
  return g_given;
}

BOOL WINAPI IsClipboardFormatAvailable(UINT format) {
  // This needs no open clipboard, so it cannot count on OpenClipboard having started SDL.
  if ((format != CF_UNICODETEXT && format != CF_TEXT) || !User_EnsureSDL()) return FALSE;
  return SDL_HasClipboardText() ? TRUE : FALSE;
}

// SDL's clipboard text stays as it is.
void User_ResetClipboard() {
  DropGiven();
  g_open = false;
}
