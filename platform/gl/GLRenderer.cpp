#include "platform/gl/GLRenderer.h"

#include <malloc.h>

#include "platform/user/UserSDL.h"

namespace {

// The context draws only into framebuffer objects, so any drawable serves
// it: it stays on the last window it presented to (switching a drawable
// costs the rasterizer its buffers), and goes back to the helper when that
// window is destroyed.
struct RendererState {
  int references = 0;
  SDL_Window* helper = nullptr;
  SDL_GLContext context = nullptr;
  SDL_Window* drawable = nullptr;   // the window the context is current on; null: the helper
  int swapInterval = -1;            // the drawable's swap interval; -1: not set yet
  const void* stateUser = nullptr;  // the user that set state last
};
RendererState g_Renderer;

void MakeCurrentOn(SDL_Window* window) {
  if (SDL_GL_MakeCurrent(window ? window : g_Renderer.helper, g_Renderer.context) != 0) return;
  g_Renderer.drawable = window;
  g_Renderer.swapInterval = -1;
}

void ForgetWindow(SDL_Window* window) {
  if (g_Renderer.context && window && window == g_Renderer.drawable) MakeCurrentOn(nullptr);
}

void DestroyRenderer() {
  User_SetSDLWindowGoneHook(nullptr);
  if (g_Renderer.context) SDL_GL_DeleteContext(g_Renderer.context);
  if (g_Renderer.helper) SDL_DestroyWindow(g_Renderer.helper);
  g_Renderer = RendererState{};
}

// A software rasterizer allocates its triangle bins afresh for every frame
// and frees them at its end; left at the top of the heap they are reused by
// the next frame instead of going back to the kernel and being faulted in
// again page by page.
void KeepFreedHeap() {
#ifdef M_TRIM_THRESHOLD
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

bool CreateRenderer() {
  if (!User_EnsureSDL()) return false;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // Every depth and stencil buffer the stand-ins draw with is a texture of
  // their own; a window's framebuffer takes only colour (draws straight
  // into it have no depth buffer bound), so it gets no depth or stencil
  // planes of the window's size.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  g_Renderer.helper = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!g_Renderer.helper) return false;
  g_Renderer.context = SDL_GL_CreateContext(g_Renderer.helper);
  if (!g_Renderer.context) {
    DestroyRenderer();
    return false;
  }
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  if (major * 10 + minor < 45) {
    DestroyRenderer();
    return false;
  }
  // Direct3D's conventions: window origin at the top, depth 0 to 1, flat
  // colours from a primitive's first vertex.
  glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
  KeepFreedHeap();
  User_SetSDLWindowGoneHook(ForgetWindow);
  return true;
}

}  // namespace

bool GLRenderer_Acquire() {
  if (g_Renderer.references == 0 && !CreateRenderer()) return false;
  ++g_Renderer.references;
  return true;
}

void GLRenderer_Release() {
  if (g_Renderer.references <= 0) return;
  if (--g_Renderer.references == 0) DestroyRenderer();
}

bool GLRenderer_IsReady() { return g_Renderer.context != nullptr; }

void GLRenderer_MakeCurrent() {
  if (g_Renderer.context && SDL_GL_GetCurrentContext() != g_Renderer.context) MakeCurrentOn(g_Renderer.drawable);
}

void GLRenderer_PresentToWindow(SDL_Window* window, GLuint framebuffer, int width, int height, int syncInterval) {
  const int source[4] = {0, 0, width, height};
  GLRenderer_PresentRectToWindow(window, framebuffer, source, nullptr, syncInterval);
}

bool GLRenderer_MakeCurrentOnWindow(SDL_Window* window) {
  if (!g_Renderer.context || !window) return false;
  if (window != g_Renderer.drawable || SDL_GL_GetCurrentContext() != g_Renderer.context) MakeCurrentOn(window);
  return window == g_Renderer.drawable;
}

void GLRenderer_SwapWindow(SDL_Window* window, int syncInterval) {
  if (!GLRenderer_MakeCurrentOnWindow(window)) return;
  const int interval = syncInterval > 0 ? 1 : 0;
  if (interval != g_Renderer.swapInterval && SDL_GL_SetSwapInterval(interval) == 0) g_Renderer.swapInterval = interval;
  SDL_GL_SwapWindow(window);
}

void GLRenderer_PresentRectToWindow(SDL_Window* window, GLuint framebuffer, const int source[4], const int* destination,
                                    int syncInterval) {
  if (!GLRenderer_MakeCurrentOnWindow(window)) return;
  int drawableWidth = 0, drawableHeight = 0;
  SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
  const int whole[4] = {0, 0, drawableWidth, drawableHeight};
  const int* target = destination ? destination : whole;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  // Framebuffer row 0 is the picture's top; the window's row 0 is its bottom.
  glBlitNamedFramebuffer(framebuffer, 0, source[0], source[1], source[2], source[3], target[0],
                         drawableHeight - target[1], target[2], drawableHeight - target[3], GL_COLOR_BUFFER_BIT,
                         GL_LINEAR);
  GLRenderer_SwapWindow(window, syncInterval);
}

bool GLRenderer_ClaimState(const void* user) {
  const bool held = g_Renderer.stateUser == user;
  g_Renderer.stateUser = user;
  return held;
}

const char* GLRenderer_Name() {
  if (!g_Renderer.context) return "";
  const GLubyte* name = glGetString(GL_RENDERER);
  return name ? reinterpret_cast<const char*>(name) : "";
}

bool GLRenderer_FormatQuery(GLenum internalFormat, GLenum query) {
  GLint value = GL_NONE;
  glGetInternalformativ(GL_TEXTURE_2D, internalFormat, query, 1, &value);
  if (query == GL_INTERNALFORMAT_SUPPORTED) return value == GL_TRUE;
  return value == GL_FULL_SUPPORT || value == GL_CAVEAT_SUPPORT;
}

int GLRenderer_MaxSamples(GLenum internalFormat) {
  GLint samples = 0;
  glGetInternalformativ(GL_TEXTURE_2D_MULTISAMPLE, internalFormat, GL_SAMPLES, 1, &samples);
  return samples;
}

GLuint GLRenderer_CompileShader(GLenum stage, const char* text, GLint length) {
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled) return shader;
  glDeleteShader(shader);
  return 0;
}
