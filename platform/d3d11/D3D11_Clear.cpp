// Clears of targets: done on a framebuffer, or left pending in the texture
// until a draw into it or another use of it does them.
#include <algorithm>

#include "platform/d3d11/D3D11_Internal.h"

// Each texture store holds at most one pending clear, for one mip and layer. A new clear of the
// same place is merged into it, while one for another place first carries out the old one. Taking
// a clear empties the store and leaves the caller to do it, on the draw's own framebuffer or
// through a temporary one. This counter is the number of stores with a clear pending, so the draw
// code can skip its search at 0.
unsigned g_D3D11PendingClears = 0;

// GL clears obey the scissor test and the write masks, so these are opened first and stay open. A
// draw must set its own masks and scissor after calling this.
void D3D11_ClearFramebuffer(GLuint framebuffer, GLint drawBuffer, const D3D11PendingClear& clear) {
  glDisable(GL_SCISSOR_TEST);
  if (clear.color) {
    glColorMaski(GLuint(drawBuffer), GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearNamedFramebufferfv(framebuffer, GL_COLOR, drawBuffer, clear.colorValue);
  }
  if (!clear.depth && !clear.stencil) return;
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  if (clear.depth && clear.stencil) {
    glClearNamedFramebufferfi(framebuffer, GL_DEPTH_STENCIL, 0, clear.depthValue, clear.stencilValue);
  } else if (clear.depth) {
    glClearNamedFramebufferfv(framebuffer, GL_DEPTH, 0, &clear.depthValue);
  } else {
    GLint value = clear.stencilValue;
    glClearNamedFramebufferiv(framebuffer, GL_STENCIL, 0, &value);
  }
}

void D3D11_ClearTexture(GLuint texture, const D3D11PendingClear& clear) {
  GLRenderer_MakeCurrent();
  GLuint framebuffer = 0;
  glCreateFramebuffers(1, &framebuffer);
  if (clear.layer >= 0)
    glNamedFramebufferTextureLayer(framebuffer, clear.point, texture, GLint(clear.mip), clear.layer);
  else
    glNamedFramebufferTexture(framebuffer, clear.point, texture, GLint(clear.mip));
  if (clear.color) glNamedFramebufferDrawBuffer(framebuffer, GL_COLOR_ATTACHMENT0);
  D3D11_ClearFramebuffer(framebuffer, 0, clear);
  glDeleteFramebuffers(1, &framebuffer);
}

void D3D11_AddPendingClear(D3D11TextureStore* store, const D3D11PendingClear& clear) {
  D3D11PendingClear& pending = store->pendingClear;
  // A pending clear of mip 0 followed by one of mip 1 does mip 0 now; a depth and a stencil clear
  // of the same mip and layer become one.
  if (pending.Pending() && (pending.mip != clear.mip || pending.layer != clear.layer)) D3D11_DoPendingClear(store);
  if (!pending.Pending()) {
    ++g_D3D11PendingClears;
    pending = clear;
    return;
  }
  if (clear.color) {
    pending.color = true;
    std::copy(clear.colorValue, clear.colorValue + 4, pending.colorValue);
  }
  if (clear.depth) {
    pending.depth = true;
    pending.depthValue = clear.depthValue;
  }
  if (clear.stencil) {
    pending.stencil = true;
    pending.stencilValue = clear.stencilValue;
  }
}

bool D3D11_TakePendingClear(D3D11TextureStore* store, UINT mip, int layer, D3D11PendingClear* clear) {
  if (!store->pendingClear.Pending() || store->pendingClear.mip != mip || store->pendingClear.layer != layer)
    return false;
  *clear = store->pendingClear;
  store->pendingClear = D3D11PendingClear{};
  --g_D3D11PendingClears;
  return true;
}

void D3D11_DoPendingClear(D3D11TextureStore* store) {
  D3D11PendingClear clear;
  if (store && D3D11_TakePendingClear(store, store->pendingClear.mip, store->pendingClear.layer, &clear))
    D3D11_ClearTexture(store->texture, clear);
}
