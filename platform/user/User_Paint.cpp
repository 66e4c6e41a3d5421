// Device contexts of windows: GetDC maps the window's SDL surface into a GDI
// context, ReleaseDC ends the context and shows the surface.  Layered
// windows show a picture handed over whole, shaped by SDL where it can.
#include <algorithm>
#include <vector>

#include "platform/gdi/GDI.h"
#include "platform/user/User_Internal.h"

namespace {

// Lends window surfaces out as GDI contexts and puts whole pictures into layered windows. GetDC
// locks the surface and records the loan in g_contexts; ReleaseDC finds it by window and context
// together, ends the context, then unlocks and shows the surface. Drawing is therefore presented
// on release, and each successful GetDC needs its ReleaseDC. UpdateLayeredWindow does not use that
// list: it copies pixels out of a source context, fits the window to them, shapes it and blits the
// picture.
struct WindowContext {
  HWND window;
  HDC dc;
  SDL_Surface* surface;
};

std::vector<WindowContext> g_contexts;

constexpr int kMaxLayeredSide = 16384;

// Cuts the window to the picture: the key colour's pixels, or those of
// alpha 0, fall outside.  A window SDL could not shape keeps its rectangle.
void ShapeLayeredWindow(SDL_Window* window, SDL_Surface* picture, COLORREF key, DWORD flags) {
  if (!SDL_IsShapedWindow(window)) return;
  SDL_WindowShapeMode mode{};
  if (flags & ULW_COLORKEY) {
    mode.mode = ShapeModeColorKey;
    // COLORREF has red lowest: key 0xFF8000 becomes red 0x00, green 0x80, blue 0xFF.
    mode.parameters.colorKey = SDL_Color{static_cast<Uint8>(key & 0xFF), static_cast<Uint8>((key >> 8) & 0xFF),
                                         static_cast<Uint8>((key >> 16) & 0xFF), 255};
  } else {
    mode.mode = ShapeModeBinarizeAlpha;
    mode.parameters.binarizationCutoff = 1;
  }
  SDL_SetWindowShape(window, picture, &mode);
}

// The picture into the window's surface, shown at once.
bool PaintLayeredWindow(SDL_Window* window, SDL_Surface* picture) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return false;
  // An ARGB surface blends by default, which would mix translucent pixels with the window's old
  // contents; here they replace them.
  SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
  if (SDL_BlitSurface(picture, nullptr, surface, nullptr) != 0) return false;
  return SDL_UpdateWindowSurface(window) == 0;
}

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
  // The surface belonged to the SDL window, so once that is gone the stored pointer must not be
  // touched. The context was still released, hence 1.
  if (!w || !w->sdl) return 1;
  SDL_UnlockSurface(context.surface);
  SDL_UpdateWindowSurface(w->sdl);
  return 1;
}

BOOL WINAPI UpdateLayeredWindow(HWND window, HDC, POINT* position, SIZE* size, HDC source, POINT* sourcePosition,
                                COLORREF key, BLENDFUNCTION*, DWORD flags) {
  UserWindow* w = User_FindWindow(window);
  if (!w || !w->sdl || !(w->exStyle & WS_EX_LAYERED) || !size || !source) return FALSE;
  // The limit keeps the byte count within an int: 16384 * 16384 * 4 is 2^30.
  if (size->cx <= 0 || size->cy <= 0 || size->cx > kMaxLayeredSide || size->cy > kMaxLayeredSide) return FALSE;
  const int width = size->cx, height = size->cy;
  std::vector<DWORD> pixels;
  if (!Gdi_ReadContextPixels(source, sourcePosition ? sourcePosition->x : 0, sourcePosition ? sourcePosition->y : 0,
                             width, height, &pixels))
    return FALSE;
  // The surface borrows the vector's memory, so pixels must stay alive and unresized until
  // SDL_FreeSurface.
  SDL_Surface* picture =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!picture) return FALSE;
  int shownWidth = 0, shownHeight = 0;
  SDL_GetWindowSize(w->sdl, &shownWidth, &shownHeight);
  // Resizing comes before painting, which then fetches a surface of the new size.
  if (shownWidth != width || shownHeight != height) SDL_SetWindowSize(w->sdl, width, height);
  if (position) SDL_SetWindowPosition(w->sdl, position->x, position->y);
  ShapeLayeredWindow(w->sdl, picture, key, flags);
  const bool shown = PaintLayeredWindow(w->sdl, picture);
  SDL_FreeSurface(picture);
  return shown ? TRUE : FALSE;
}
