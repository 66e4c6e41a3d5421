// The one OpenGL 4.5 core renderer that the Direct3D 11 and DXGI stand-ins
// draw with.  Its context starts on a hidden helper window of its own; a
// present makes it current on the presenting window, where it stays until
// another window presents or that window is destroyed.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL2/SDL.h>

// Creates the context on first use (one reference per call); false when SDL
// or OpenGL 4.5 core is not available.
bool GLRenderer_Acquire();
void GLRenderer_Release();
bool GLRenderer_IsReady();
// Makes the context current on the calling thread (on the window it last
// presented to, or the helper) when it is not.
void GLRenderer_MakeCurrent();
// Makes the context current on the window (nothing when it is); false when
// it cannot be.  The window's own framebuffer is framebuffer 0 then.
bool GLRenderer_MakeCurrentOnWindow(SDL_Window* window);
// Swaps the window's buffers, with the swap interval of `syncInterval` (1
// when above 0).
void GLRenderer_SwapWindow(SDL_Window* window, int syncInterval);
// Shows a framebuffer's colour attachment in the window: the top row of the
// framebuffer goes to the top of the window (the one vertical flip), then
// swaps the window's buffers.
void GLRenderer_PresentToWindow(SDL_Window* window, GLuint framebuffer, int width, int height, int syncInterval);
// The same for a rectangle of the framebuffer (left, top, right, bottom,
// row 0 at the top) into a rectangle of the window's drawable (the same
// way up), or into the whole drawable when `destination` is null.
void GLRenderer_PresentRectToWindow(SDL_Window* window, GLuint framebuffer, const int source[4], const int* destination,
                                    int syncInterval);
// Each stand-in drawing with the context claims it before it binds its
// program, textures, samplers, buffers and vertex arrays: true when no other
// stand-in claimed it since this one's last claim, so that what this one
// remembers having bound still holds.
bool GLRenderer_ClaimState(const void* user);
// The renderer string of the context ("llvmpipe ...").
const char* GLRenderer_Name();
// Whether an internal format supports the given GL usage query (for example
// GL_FRAMEBUFFER_RENDERABLE) on 2D textures.
bool GLRenderer_FormatQuery(GLenum internalFormat, GLenum query);
int GLRenderer_MaxSamples(GLenum internalFormat);
// A compiled shader object of the stage (GL_VERTEX_SHADER, ...) from GLSL
// text, or 0 when it does not compile.
GLuint GLRenderer_CompileShader(GLenum stage, const char* text, GLint length);
