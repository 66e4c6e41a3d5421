// Swap-chain buffers drawn in their window's own back buffer, and the moves
// of their contents between the window and the texture.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/d3d11/D3D11_Internal.h"
#include "platform/user/UserSDL.h"

namespace {

// Whether the window's picture can come back through memory: a plain 2D
// texture of one sample whose pixels GL reads and writes as they are.
bool ComesBackThroughMemory(const D3D11TextureStore* store) {
  const D3D11FormatInfo* info = store->format;
  return store->target == GL_TEXTURE_2D && store->samples == 1 && info && info->internalFormat != 0 &&
         !info->compressed && !info->depth && info->pixelFormat != 0;
}

// The most bytes of rows that go through memory at once.
constexpr size_t kStripBytes = size_t{1} << 20;

// Reads the window's back buffer and writes its rows into level 0 of the
// texture bottom row last: the one flip is done on the processor, which
// needs no blit program (on a software rasterizer each new blit kind is
// compiled anew in every run).  The rows go a strip at a time, so a large
// picture costs two strips of memory, not two copies of itself.
void TakeBackThroughMemory(D3D11TextureStore* store) {
  const D3D11FormatInfo* info = store->format;
  const GLsizei w = GLsizei(store->width), h = GLsizei(store->height);
  const size_t row = size_t(w) * info->bytesPerPixel;
  const GLsizei stripRows = GLsizei(std::clamp<size_t>(kStripBytes / std::max<size_t>(row, 1), 1, size_t(h)));
  std::vector<std::uint8_t> window(row * size_t(stripRows)), picture(row * size_t(stripRows));
  GLint readFramebuffer = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  for (GLsizei top = 0; top < h; top += stripRows) {
    // The picture's rows top.. are the window's rows counted from its top.
    const GLsizei rows = std::min(stripRows, h - top);
    glReadnPixels(0, h - top - rows, w, rows, info->pixelFormat, info->pixelType, GLsizei(window.size()),
                  window.data());
    for (GLsizei y = 0; y < rows; ++y)
      std::copy_n(window.data() + size_t(rows - 1 - y) * row, row, picture.data() + size_t(y) * row);
    GLTexture::Upload(*store, GLTexture::Region{0, 0, 0, UINT(top), 0, UINT(w), UINT(rows), 1}, picture.data(),
                      UINT(row), 0);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
}

// Copies the whole picture between the texture and the window's back buffer;
// the window's row 0 is the picture's bottom.
void CopyBetween(D3D11TextureStore* store, bool toWindow) {
  if (!toWindow && ComesBackThroughMemory(store)) {
    TakeBackThroughMemory(store);
    return;
  }
  GLuint framebuffer = 0;
  glCreateFramebuffers(1, &framebuffer);
  glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, store->texture, 0);
  glNamedFramebufferReadBuffer(framebuffer, GL_COLOR_ATTACHMENT0);
  glNamedFramebufferDrawBuffer(framebuffer, GL_COLOR_ATTACHMENT0);
  glDisable(GL_SCISSOR_TEST);
  glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const GLint w = GLint(store->width), h = GLint(store->height);
  if (toWindow)
    glBlitNamedFramebuffer(framebuffer, 0, 0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  else
    glBlitNamedFramebuffer(0, framebuffer, 0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glDeleteFramebuffers(1, &framebuffer);
}

}  // namespace

unsigned g_D3D11TexturesInWindow = 0;

SDL_Window* D3D11_WindowOfTarget(D3D11TextureStore* store) {
  if (!store || !store->window) return nullptr;
  SDL_Window* window = User_GetSDLWindow(store->window);
  if (!window) return nullptr;
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(window, &width, &height);
  if (UINT(width) != store->width || UINT(height) != store->height) return nullptr;
  return GLRenderer_MakeCurrentOnWindow(window) ? window : nullptr;
}

void D3D11_MoveToWindow(D3D11TextureStore* store, SDL_Window* window, bool overwritten) {
  if (store->inWindow) return;
  D3D11PendingClear superseded;
  if (overwritten)
    D3D11_TakePendingClear(store, store->pendingClear.mip, store->pendingClear.layer, &superseded);
  else
    D3D11_DoPendingClear(store);
  if (!GLRenderer_MakeCurrentOnWindow(window)) return;
  if (!overwritten) CopyBetween(store, true);
  store->inWindow = true;
  ++g_D3D11TexturesInWindow;
}

// A window gone, or of another size now, gives back what it can; its
// contents were the picture of a discarding swap chain anyway.
void D3D11_TakeBackFromWindow(D3D11TextureStore* store) {
  if (!store->inWindow) return;
  store->inWindow = false;
  --g_D3D11TexturesInWindow;
  SDL_Window* window = User_GetSDLWindow(store->window);
  if (window && GLRenderer_MakeCurrentOnWindow(window)) CopyBetween(store, false);
}

void D3D11_SettleTexture(ID3D11Texture2D* texture) { D3D11_TextureStoreOf(texture); }

void D3D11_ShowBufferInWindow(ID3D11Texture2D* buffer, HWND window) {
  D3D11TextureStore& store = static_cast<D3D11Texture2D*>(buffer)->store;
  if (!window) D3D11_TakeBackFromWindow(&store);
  store.window = window;
}

HWND D3D11_WindowHoldingBuffer(ID3D11Texture2D* buffer) {
  const D3D11TextureStore& store = static_cast<D3D11Texture2D*>(buffer)->store;
  return store.inWindow ? store.window : nullptr;
}
