// What DXGI's swap chains ask of the Direct3D 11 stand-in beyond its
// interfaces: the device behind an object, and where a swap-chain buffer is
// drawn.  The objects stay behind their interfaces.
#pragma once

#include "platform/d3d11/D3D11.h"
#include "platform/gl/GLRenderer.h"

// The device behind an IUnknown handed to DXGI, or null.
ID3D11Device* D3D11_DeviceOf(IUnknown* object);
// A framebuffer whose colour attachment 0 is level 0 of the texture (for a
// present); the caller deletes it.
GLuint D3D11_FramebufferForTexture(ID3D11Texture2D* texture);
// Does the texture's pending clear and brings its contents back from a
// window, so that its GL texture holds its picture.
void D3D11_SettleTexture(ID3D11Texture2D* texture);
// Lets the buffer be drawn in the window's own back buffer, or (null) takes
// it back from any window.
void D3D11_ShowBufferInWindow(ID3D11Texture2D* buffer, HWND window);
// The window whose back buffer holds the buffer's contents now, or null.
HWND D3D11_WindowHoldingBuffer(ID3D11Texture2D* buffer);
