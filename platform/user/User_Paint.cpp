// Device contexts of windows: GetDC maps the window's SDL surface into a GDI
// context, ReleaseDC ends the context and shows the surface.
#include <algorithm>
#include <vector>

#include "platform/gdi/GDI.h"
#include "platform/user/User_Internal.h"

namespace {

struct WindowContext {
  HWND window;
  HDC dc;
  SDL_Surface* surface;
};

std::vector<WindowContext> g_contexts;

}  // namespace

HDC WINAPI GetDC(HWND window) {
  UserWindow* w = User_FindWindow(window);
  if (!w || !w->sdl) return nullptr;
  SDL_Surface* surface = SDL_GetWindowSurface(w->sdl);
  if (!surface || SDL_LockSurface(surface) != 0) return nullptr;
  const SDL_PixelFormat* f = surface->format;
  const DWORD masks[3] = {f->Rmask, f->Gmask, f->Bmask};
  HDC dc = Gdi_CreateSurfaceContext(surface->pixels, surface->w, surface->h, surface->pitch,
                                    f->BitsPerPixel == 24 ? 24 : f->BytesPerPixel * 8, masks);
  if (!dc) {
    SDL_UnlockSurface(surface);
    return nullptr;
  }
  g_contexts.push_back({window, dc, surface});
  return dc;
}

int WINAPI ReleaseDC(HWND window, HDC dc) {
  auto it = std::find_if(g_contexts.begin(), g_contexts.end(),
                         [&](const WindowContext& c) { return c.window == window && c.dc == dc; });
  if (it == g_contexts.end()) return 0;
  const WindowContext context = *it;
  g_contexts.erase(it);
  DeleteDC(context.dc);
  UserWindow* w = User_FindWindow(window);
  if (!w || !w->sdl) return 1;
  SDL_UnlockSurface(context.surface);
  SDL_UpdateWindowSurface(w->sdl);
  return 1;
}
