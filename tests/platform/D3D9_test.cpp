// The Direct3D 9 stand-in on the GL renderer: creation through the module
// registry and its refusals, transfers between surfaces and textures read
// back pixel for pixel, the pools' lock rules, shader blobs, the state the
// device keeps with its references, and release down to no live object.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/D3D9_Internal.h"
#include "platform/module/Module.h"
#include "platform/user/User.h"
#include "platform/user/UserSDL.h"
#include "tests/fixtures/D3D9DeviceFixture.h"

namespace {

// This is the smallest vertex shader that compiles: it hands its one attribute through as the
// position. The blob test looks for its first 20 characters inside the packed blob.
const char* const kVertexGlsl =
    "#version 450 core\nlayout(location = 0) in vec4 position;\nvoid main() { gl_Position = position; }\n";

// The derived class only gives these tests their own suite name. The device, object, window,
// module and the helpers such as Keep, Target and ReadTarget all come from the base fixture.
class D3D9Test : public D3D9DeviceTest {};

TEST_F(D3D9Test, ObjectsComeFromTheModuleAndAnswerForTheAdapter) {
  auto plainCreate = PlatformModule_As<PFN_DIRECT3D_CREATE9>(GetProcAddress(module, "Direct3DCreate9"));
  ASSERT_NE(nullptr, plainCreate);
  IDirect3D9* plain = Keep(plainCreate(D3D_SDK_VERSION));
  ASSERT_NE(nullptr, plain);
  void* face = nullptr;
  // The interface an object answers for depends on how it was made. The one from Direct3DCreate9
  // denies the Ex interface, while the fixture's own grants it with an added reference, which the
  // Release below gives back.
  EXPECT_EQ(E_NOINTERFACE, plain->QueryInterface(IID_IDirect3D9Ex, &face));
  ASSERT_EQ(S_OK, object->QueryInterface(IID_IDirect3D9Ex, &face));
  static_cast<IDirect3D9Ex*>(face)->Release();
  EXPECT_EQ(nullptr, plainCreate(31));
  // The switch stops both entry points: the plain one answers null, the Ex one an error code. It
  // goes off again before the checks below.
  D3D9_SetObjectRefused(true);
  EXPECT_EQ(nullptr, plainCreate(D3D_SDK_VERSION));
  // The pointer starts as a non-null value that is never followed, so the null check below proves
  // the failing call wrote its out parameter itself.
  IDirect3D9Ex* none = reinterpret_cast<IDirect3D9Ex*>(&face);
  EXPECT_EQ(D3DERR_NOTAVAILABLE, Direct3DCreate9Ex(D3D_SDK_VERSION, &none));
  EXPECT_EQ(nullptr, none);
  D3D9_SetObjectRefused(false);

  // Marking one export missing hides that name alone. Direct3DCreate9 must still resolve, because
  // a caller that finds no Ex entry falls back on it.
  PlatformModule_SetMissing("d3d9.dll", "Direct3DCreate9Ex", true);
  EXPECT_EQ(nullptr, GetProcAddress(module, "Direct3DCreate9Ex"));
  EXPECT_NE(nullptr, GetProcAddress(module, "Direct3DCreate9"));

  D3DADAPTER_IDENTIFIER9 identifier{};
  ASSERT_EQ(D3D_OK, object->GetAdapterIdentifier(0, 0, &identifier));
  EXPECT_STREQ(GLRenderer_Name(), identifier.Description);
  // Equal strings could both be empty, so the description is also checked for a first character.
  EXPECT_NE('\0', identifier.Description[0]);
  D3DDISPLAYMODE mode{};
  ASSERT_EQ(D3D_OK, object->GetAdapterDisplayMode(0, &mode));
  EXPECT_EQ(D3DFMT_X8R8G8B8, mode.Format);
  // The display runs X8R8G8B8, so asking for modes of another format counts none.
  EXPECT_EQ(0u, object->GetAdapterModeCount(0, D3DFMT_R5G6B5));
  EXPECT_NE(nullptr, object->GetAdapterMonitor(0));

  // The 7 is there to be overwritten: a refused sample count must still report 0 quality levels.
  DWORD levels = 7;
  EXPECT_EQ(D3DERR_NOTAVAILABLE, object->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                                                    D3DMULTISAMPLE_TYPE(2), &levels));
  EXPECT_EQ(0u, levels);
  EXPECT_EQ(D3D_OK,
            object->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_NONE, &levels));

  // One question to CheckDeviceFormat with its answer. A usage of 0 asks only whether the format
  // can be held as an ordinary texture.
  struct Case {
    DWORD usage;
    D3DRESOURCETYPE type;
    D3DFORMAT format;
    HRESULT expected;
  };
  // The same format can pass in one role and fail in another: DXT textures are sampled but DXT1 is
  // no render target, A8R8G8B8 is a target but no depth surface, and D24X8 is refused as an
  // ordinary texture.
  const Case cases[] = {
      {0, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5, D3D_OK},
      {0, D3DRTYPE_TEXTURE, D3DFMT_DXT5, D3D_OK},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
      {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_DXT1, D3DERR_NOTAVAILABLE},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16, D3D_OK},
      {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
      {0, D3DRTYPE_TEXTURE, D3DFMT_D24X8, D3DERR_NOTAVAILABLE},
      {0, D3DRTYPE_TEXTURE, D3DFMT_A8R3G3B2, D3DERR_NOTAVAILABLE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, object->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.usage, c.type, c.format))
        << c.format;
  // The switch overrides a format that the first case above has just seen accepted, so the
  // identical question now fails.
  D3D9_SetFormatRefused(D3DFMT_R5G6B5, true);
  EXPECT_EQ(D3DERR_NOTAVAILABLE,
            object->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5));
  // The last two arguments are the render target format and then the depth format. The second call
  // puts a depth format in the target's place and a colour format in the depth's place, and is
  // refused.
  EXPECT_EQ(D3D_OK, object->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D24X8));
  EXPECT_EQ(D3DERR_NOTAVAILABLE,
            object->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_D16, D3DFMT_X8R8G8B8));
}

// Every candidate format of the back end's format table is held by GL in the
// use its table asks for.
TEST_F(D3D9Test, TheBackEndsCandidateFormatsAreHeld) {
  // These are asked for with usage 0, as textures to sample, and only the answer is checked, no
  // texture is made.
  const D3DFORMAT textures[] = {D3DFMT_R5G6B5,        D3DFMT_X1R5G5B5,      D3DFMT_X8R8G8B8, D3DFMT_A4R4G4B4,
                                D3DFMT_A8R8G8B8,      D3DFMT_A1R5G5B5,      D3DFMT_DXT1,     D3DFMT_DXT2,
                                D3DFMT_DXT3,          D3DFMT_DXT4,          D3DFMT_DXT5,     D3DFMT_A16B16G16R16,
                                D3DFMT_A16B16G16R16F, D3DFMT_A32B32G32R32F, D3DFMT_G16R16,   D3DFMT_R16F,
                                D3DFMT_G16R16F,       D3DFMT_R32F,          D3DFMT_G32R32F};
  // These must also be creatable, so each one is made as a 4 by 4 texture after the question. That
  // catches a format the query accepts but creation refuses.
  const D3DFORMAT targets[] = {D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5,     D3DFMT_X8R8G8B8,      D3DFMT_A8R8G8B8,
                               D3DFMT_A4R4G4B4, D3DFMT_A16B16G16R16, D3DFMT_A16B16G16R16F, D3DFMT_A32B32G32R32F,
                               D3DFMT_L8,       D3DFMT_A8L8,         D3DFMT_L16,           D3DFMT_G16R16,
                               D3DFMT_R16F,     D3DFMT_G16R16F,      D3DFMT_R32F,          D3DFMT_G32R32F};
  const D3DFORMAT depths[] = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D32};
  for (D3DFORMAT format : textures)
    EXPECT_EQ(D3D_OK, object->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, format))
        << format;
  for (D3DFORMAT format : targets) {
    EXPECT_EQ(D3D_OK, object->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET,
                                                D3DRTYPE_TEXTURE, format))
        << format;
    IDirect3DTexture9* texture = nullptr;
    // EXPECT instead of ASSERT lets the loop go on, so one run names every format that fails.
    EXPECT_EQ(D3D_OK, device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture, nullptr))
        << format;
    Keep(texture);
  }
  for (D3DFORMAT format : depths) {
    EXPECT_EQ(D3D_OK, object->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL,
                                                D3DRTYPE_SURFACE, format))
        << format;
    IDirect3DSurface9* surface = nullptr;
    // Depth formats are created as surfaces and not as textures, matching the resource type in the
    // question above.
    EXPECT_EQ(D3D_OK,
              device->CreateDepthStencilSurface(1024, 512, format, D3DMULTISAMPLE_NONE, 0, TRUE, &surface, nullptr));
    Keep(surface);
  }

  // Block formats lock on block edges, a row of blocks per pitch.
  IDirect3DTexture9* blocks = nullptr;
  ASSERT_EQ(D3D_OK, device->CreateTexture(8, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &blocks, nullptr));
  Keep(blocks);
  D3DLOCKED_RECT locked{};
  // The left edge 2 and the right edge 6 both fall inside a 4 by 4 block, so the rectangle cannot
  // be expressed in whole blocks.
  const RECT offEdge{2, 0, 6, 4};
  EXPECT_EQ(D3DERR_INVALIDCALL, blocks->LockRect(0, &locked, &offEdge, 0));
  const RECT onEdge{4, 4, 8, 8};
  // This lock succeeds only if the refused one before it left the level unlocked.
  ASSERT_EQ(D3D_OK, blocks->LockRect(0, &locked, &onEdge, 0));
  // A row of the 8 texel wide level is two blocks of 8 bytes, which gives 16. The pitch belongs to
  // the whole level: the locked part alone, one block wide, would give 8.
  EXPECT_EQ(16, locked.Pitch);
  EXPECT_EQ(D3D_OK, blocks->UnlockRect(0));

  // Sizes whose bytes pass what 32-bit pitches can hold are refused before
  // anything is allocated.
  IDirect3DSurface9* huge = nullptr;
  // One row takes 16384 * 16 = 262144 bytes, and 16384 such rows make exactly 2^32, one more than
  // an unsigned 32-bit count can hold.
  EXPECT_EQ(D3DERR_OUTOFVIDEOMEMORY,
            device->CreateOffscreenPlainSurface(16384, 16384, D3DFMT_A32B32G32R32F, D3DPOOL_SYSTEMMEM, &huge, nullptr));
  EXPECT_EQ(nullptr, huge);
  IDirect3DVertexBuffer9* vertices = nullptr;
  // 0x80000000 is 2^31, one past the largest signed 32-bit value.
  EXPECT_EQ(D3DERR_OUTOFVIDEOMEMORY,
            device->CreateVertexBuffer(0x80000000u, 0, 0, D3DPOOL_SYSTEMMEM, &vertices, nullptr));
}

TEST_F(D3D9Test, RefusalSwitchesAndALostDeviceAnsweredOnce) {
  D3D9_SetExDeviceRefused(true);
  D3DPRESENT_PARAMETERS parameters{};
  parameters.SwapEffect = D3DSWAPEFFECT_COPY;
  parameters.hDeviceWindow = window;
  parameters.Windowed = TRUE;
  IDirect3DDevice9Ex* refused = nullptr;
  // The count is taken before the refused call and compared after it, so a device half built and
  // then abandoned would show up as a leaked object.
  long alive = D3D9_LiveObjectCount();
  EXPECT_EQ(D3DERR_NOTAVAILABLE, object->CreateDeviceEx(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                                        &parameters, nullptr, &refused));
  EXPECT_EQ(nullptr, refused);
  EXPECT_EQ(alive, D3D9_LiveObjectCount());
  IDirect3DDevice9* plain = nullptr;
  D3D9_SetHardwareProcessingRefused(true);
  // Mixed processing counts as hardware processing here and falls to the switch. Software
  // processing, asked for next with the same parameters, still gets a device.
  EXPECT_EQ(D3DERR_NOTAVAILABLE,
            object->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_MIXED_VERTEXPROCESSING, &parameters, &plain));
  EXPECT_EQ(nullptr, plain);
  // The back buffer size and format are still zero here. The call fills them in: the size from the
  // window's client area and the format as X8R8G8B8, which the checks below read from the same
  // structure.
  ASSERT_EQ(D3D_OK,
            object->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &plain));
  Keep(plain);
  RECT client{};
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(UINT(client.right), parameters.BackBufferWidth);  // the window's client size
  EXPECT_EQ(D3DFMT_X8R8G8B8, parameters.BackBufferFormat);
  void* face = nullptr;
  // The device follows the call that made it: CreateDevice gives one without the Ex interface,
  // even though the object it came from is an Ex object.
  EXPECT_EQ(E_NOINTERFACE, plain->QueryInterface(IID_IDirect3DDevice9Ex, &face));
  IDirect3DSurface9* backBuffer = Keep([&] {
    IDirect3DSurface9* surface = nullptr;
    EXPECT_EQ(D3D_OK, plain->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface));
    return surface;
  }());
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(D3DERR_INVALIDCALL, backBuffer->LockRect(&locked, nullptr, 0));  // not asked lockable
  // The fixture's device, whose back buffer can be locked, accepts this same call in
  // LockRulesOfThePools.
  EXPECT_EQ(D3DERR_INVALIDCALL, plain->SetDialogBoxMode(TRUE));

  // One loss is told twice, first by Present and then by the first TestCooperativeLevel. That
  // answer uses it up, so the second query and the next Present succeed without a Reset in
  // between.
  D3D9_LoseDeviceOnce();
  EXPECT_EQ(D3DERR_DEVICELOST, device->Present(nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(D3DERR_DEVICELOST, device->TestCooperativeLevel());
  EXPECT_EQ(D3D_OK, device->TestCooperativeLevel());
  EXPECT_EQ(D3D_OK, device->Present(nullptr, nullptr, nullptr, nullptr));

  D3DCAPS9 caps{};
  ASSERT_EQ(D3D_OK, device->GetDeviceCaps(&caps));
  EXPECT_EQ(D3DVS_VERSION(3, 0), caps.VertexShaderVersion);
  EXPECT_TRUE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_BLENDOP);
  EXPECT_EQ(8u, caps.NumSimultaneousRTs);
  // The caps are read from the device before the override and from the object after it. The last
  // argument removes the blend operation bit, which the first read found set.
  D3D9_SetCapabilities(D3DVS_VERSION(1, 1), D3DPS_VERSION(2, 0), false);
  ASSERT_EQ(D3D_OK, object->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps));
  EXPECT_EQ(D3DVS_VERSION(1, 1), caps.VertexShaderVersion);
  EXPECT_EQ(D3DPS_VERSION(2, 0), caps.PixelShaderVersion);
  EXPECT_FALSE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_BLENDOP);

  // The earlier refusals have to go before another Ex device can be made. Only the back buffer
  // switch stays on for the last check.
  D3D9_SetExDeviceRefused(false);
  D3D9_SetHardwareProcessingRefused(false);
  D3D9_SetBackBufferUnlockable(true);
  // This device asks for a lockable back buffer by its presentation flag, yet the lock is still
  // refused, so the switch wins over the flag.
  IDirect3DDevice9Ex* unlockable = Keep(MakeDevice(D3DPRESENTFLAG_LOCKABLE_BACKBUFFER));
  ASSERT_NE(nullptr, unlockable);
  IDirect3DSurface9* other = nullptr;
  ASSERT_EQ(D3D_OK, unlockable->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &other));
  Keep(other);
  EXPECT_EQ(D3DERR_INVALIDCALL, other->LockRect(&locked, nullptr, 0));
}

// The reference: a Direct3D 9 clear fills the viewport's part of each
// rectangle, ColorFill the rectangle alone.
TEST_F(D3D9Test, ClearWithRectanglesAndColorFillReadBackPixelForPixel) {
  IDirect3DSurface9* target = Target(8, 6, D3DFMT_A8R8G8B8);
  // Binding target 0 resets the viewport to the whole surface, so the first clear reaches all 48
  // pixels. The narrower viewport has to be set after this call or it would be lost.
  ASSERT_EQ(D3D_OK, device->SetRenderTarget(0, target));
  ASSERT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0));
  D3DVIEWPORT9 viewport{1, 0, 6, 6, 0.0f, 1.0f};
  ASSERT_EQ(D3D_OK, device->SetViewport(&viewport));
  // The viewport spans columns 1 to 6. The first rectangle therefore loses column 0 and fills
  // columns 1 and 2 of rows 0 and 1; the second loses column 7 and fills columns 5 and 6 of rows 4
  // and 5.
  const D3DRECT rects[] = {{0, 0, 3, 2}, {5, 4, 8, 6}};
  ASSERT_EQ(D3D_OK, device->Clear(2, rects, D3DCLEAR_TARGET, 0x80FF0000, 1.0f, 0));
  const RECT fill{2, 3, 4, 5};
  ASSERT_EQ(D3D_OK, device->ColorFill(target, &fill, 0xFF00FF00));
  EXPECT_EQ(D3DERR_INVALIDCALL, device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0));  // no depth surface
  // The right edge 9 passes the width of 8. ColorFill refuses such a rectangle as a whole instead
  // of clipping it.
  const RECT outside{6, 0, 9, 1};
  EXPECT_EQ(D3DERR_INVALIDCALL, device->ColorFill(target, &outside, 0));
  IDirect3DTexture9* sampled = nullptr;
  ASSERT_EQ(D3D_OK, device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &sampled, nullptr));
  Keep(sampled);
  IDirect3DSurface9* sampledLevel = nullptr;
  ASSERT_EQ(D3D_OK, sampled->GetSurfaceLevel(0, &sampledLevel));
  Keep(sampledLevel);
  EXPECT_EQ(D3DERR_INVALIDCALL, device->ColorFill(sampledLevel, nullptr, 0));  // not a render target
  // A cube face is one layer inside a larger texture, so filling it checks that the surface
  // addresses its own face. Its pixels are then copied to a target of the same size and read from
  // there.
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(D3D_OK,
            device->CreateCubeTexture(4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &cube, nullptr));
  Keep(cube);
  IDirect3DSurface9* face = nullptr;
  ASSERT_EQ(D3D_OK, cube->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Y, 0, &face));
  Keep(face);
  ASSERT_EQ(D3D_OK, device->ColorFill(face, nullptr, 0xFF112233));
  IDirect3DSurface9* faceCopy = Target(4, 4, D3DFMT_A8R8G8B8);
  ASSERT_EQ(D3D_OK, device->StretchRect(face, nullptr, faceCopy, nullptr, D3DTEXF_NONE));
  EXPECT_EQ(std::vector<DWORD>(16, 0xFF112233), ReadTarget(faceCopy));
  // A texture made without the render target usage cannot be the destination of a stretch either.
  EXPECT_EQ(D3DERR_INVALIDCALL, device->StretchRect(faceCopy, nullptr, sampledLevel, nullptr, D3DTEXF_NONE));

  // The expected picture is built in the order of the device calls, so a later fill wins over an
  // earlier one. The red keeps its alpha of 0x80, since a clear writes the colour as given and
  // does not blend it.
  std::vector<DWORD> expected(8 * 6, 0xFF0000FF);
  auto inside = [](LONG x, LONG y, LONG x1, LONG y1, LONG x2, LONG y2) {
    return x >= x1 && x < x2 && y >= y1 && y < y2;
  };
  for (LONG y = 0; y < 6; ++y)
    for (LONG x = 0; x < 8; ++x) {
      // The viewport starts at column 1 and is 6 wide, so its exclusive right edge is 7.
      bool inViewport = inside(x, y, 1, 0, 7, 6);
      if (inViewport && (inside(x, y, 0, 0, 3, 2) || inside(x, y, 5, 4, 8, 6))) expected[y * 8 + x] = 0x80FF0000;
      if (inside(x, y, 2, 3, 4, 5)) expected[y * 8 + x] = 0xFF00FF00;
    }
  EXPECT_EQ(expected, ReadTarget(target));

  IDirect3DSurface9* depth = nullptr;
  ASSERT_EQ(D3D_OK,
            device->CreateDepthStencilSurface(8, 6, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, &depth, nullptr));
  Keep(depth);
  ASSERT_EQ(D3D_OK, device->SetDepthStencilSurface(depth));
  // Depth and stencil can be cleared once a surface with both is bound; without one, the depth
  // clear further up was refused. The D24S8 surface itself cannot be locked, so only the result
  // code is checked.
  EXPECT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 0.5f, 3));
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(D3DERR_INVALIDCALL, depth->LockRect(&locked, nullptr, 0));
}

TEST_F(D3D9Test, StretchRectPointAndLinear) {
  IDirect3DSurface9* source = Plain(2, 1, D3DFMT_A8R8G8B8);
  // The bytes run blue, green, red, alpha: one opaque black texel and one opaque white one, in a
  // single row of 8 bytes.
  Fill(source, {0, 0, 0, 255, 255, 255, 255, 255}, 8);
  IDirect3DSurface9* small = Target(2, 1, D3DFMT_A8R8G8B8);
  // StretchRect refuses a system-memory source, as checked below, so the texels first have to move
  // into a default-pool target.
  ASSERT_EQ(D3D_OK, device->UpdateSurface(source, nullptr, small, nullptr));
  IDirect3DSurface9* wide = Target(4, 1, D3DFMT_A8R8G8B8);

  // Going from 2 to 4 pixels, each source texel covers two destination pixels, and point filtering
  // leaves a hard edge between them.
  ASSERT_EQ(D3D_OK, device->StretchRect(small, nullptr, wide, nullptr, D3DTEXF_POINT));
  EXPECT_EQ((std::vector<DWORD>{0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF}), ReadTarget(wide));

  // Linear: destination centres 0.25, 0.75, 1.25 and 1.75 source texels in.
  ASSERT_EQ(D3D_OK, device->StretchRect(small, nullptr, wide, nullptr, D3DTEXF_LINEAR));
  std::vector<DWORD> pixels = ReadTarget(wide);
  // The texel centres lie at 0.5 and 1.5. At 0.75 white weighs a quarter, 63.75, and at 1.25 three
  // quarters, 191.25; both ends lie beyond the centres and clamp to the nearest texel. The
  // tolerance of 2 allows for the filter's rounding.
  const int expected[] = {0, 64, 191, 255};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(expected[i], int(pixels[i] & 0xFF), 2) << i;

  // The white right-hand texel goes onto pixel 0, which the linear pass left black, so the check
  // cannot pass on old contents.
  const RECT part{1, 0, 2, 1};
  const RECT into{0, 0, 1, 1};
  ASSERT_EQ(D3D_OK, device->StretchRect(small, &part, wide, &into, D3DTEXF_NONE));
  EXPECT_EQ(0xFFFFFFFFu, ReadTarget(wide)[0]);
  EXPECT_EQ(D3DERR_INVALIDCALL, device->StretchRect(source, nullptr, wide, nullptr, D3DTEXF_POINT));  // system memory
  // The right edge 3 passes the source width of 2, and the rectangle is refused, not clipped.
  const RECT beyond{0, 0, 3, 1};
  EXPECT_EQ(D3DERR_INVALIDCALL, device->StretchRect(small, &beyond, wide, nullptr, D3DTEXF_POINT));
}

// Every bit of a 16-bit pixel survives upload and read-back, in the
// surface's own bit order.
TEST_F(D3D9Test, SixteenBitFormatsKeepTheirBits) {
  // X1R5G5B5 is in the list although its top bit carries no colour: the test demands that this bit
  // comes back too.
  const D3DFORMAT formats[] = {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4};
  std::vector<std::uint8_t> pattern;
  for (int i = 0; i < 4 * 3; ++i) {
    // The values are mixed so that bits all over the word are set, and are stored low byte first.
    // For i = 0 the word is 0x1234, stored as 0x34, 0x12; for i = 1 it is 0x2468 ^ 0x0800 =
    // 0x2C68; for i = 7 it is 0xA9A0, with the top bit set.
    WORD value = WORD(0x1234 * (i + 1) ^ (i << 11));
    pattern.push_back(BYTE(value));
    pattern.push_back(BYTE(value >> 8));
  }
  for (D3DFORMAT format : formats) {
    IDirect3DSurface9* source = Plain(4, 3, format);
    Fill(source, pattern, 8);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3D_OK,
              device->CreateTexture(4, 3, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture, nullptr));
    Keep(texture);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(D3D_OK, texture->GetSurfaceLevel(0, &level));
    Keep(level);
    ASSERT_EQ(D3D_OK, device->UpdateSurface(source, nullptr, level, nullptr));
    IDirect3DSurface9* back = Plain(4, 3, format);
    ASSERT_EQ(D3D_OK, device->GetRenderTargetData(level, back));
    // The comparison is byte for byte at 8 bytes a row, 4 pixels of 2 bytes, so swapped channels
    // or a lost low bit would both show.
    EXPECT_EQ(pattern, Read(back, 8)) << format;
  }
}

TEST_F(D3D9Test, LockRulesOfThePools) {
  IDirect3DTexture9* fixed = nullptr;
  ASSERT_EQ(D3D_OK, device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &fixed, nullptr));
  Keep(fixed);
  D3DLOCKED_RECT locked{};
  // A default-pool texture that is not dynamic cannot be locked; the dynamic one further down can.
  EXPECT_EQ(D3DERR_INVALIDCALL, fixed->LockRect(0, &locked, nullptr, 0));
  IDirect3DTexture9* refused = nullptr;
  // The managed pool takes neither render targets nor dynamic textures, and the out pointer stays
  // null after the refusal.
  EXPECT_EQ(D3DERR_INVALIDCALL,
            device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &refused, nullptr));
  EXPECT_EQ(nullptr, refused);
  EXPECT_EQ(D3DERR_INVALIDCALL,
            device->CreateTexture(4, 4, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &refused, nullptr));
  // The transfer pools' system-memory textures are dynamic.
  IDirect3DTexture9* transfer = nullptr;
  ASSERT_EQ(D3D_OK,
            device->CreateTexture(4, 4, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &transfer, nullptr));
  Keep(transfer);
  ASSERT_EQ(D3D_OK, transfer->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD));
  ASSERT_EQ(D3D_OK, transfer->UnlockRect(0));
  IDirect3DTexture9* dynamic = nullptr;
  ASSERT_EQ(D3D_OK,
            device->CreateTexture(4, 4, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &dynamic, nullptr));
  Keep(dynamic);
  ASSERT_EQ(D3D_OK, dynamic->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD));
  std::memset(locked.pBits, 0x7F, 64);
  ASSERT_EQ(D3D_OK, dynamic->UnlockRect(0));
  // A second lock must find what the first one wrote. Index 15 is the last of the 16 texels, so
  // the whole 64 bytes have to have been kept.
  ASSERT_EQ(D3D_OK, dynamic->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
  EXPECT_EQ(0x7F7F7F7Fu, static_cast<DWORD*>(locked.pBits)[15]);
  ASSERT_EQ(D3D_OK, dynamic->UnlockRect(0));

  // A managed texture goes up at unlock, the locked rectangle only.
  IDirect3DTexture9* managed = nullptr;
  // A level count of 0 asks for the full chain, here 4, 2 and 1 texels wide, hence the 3 levels
  // below.
  ASSERT_EQ(D3D_OK, device->CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr));
  Keep(managed);
  EXPECT_EQ(3u, managed->GetLevelCount());
  // This covers columns 1 and 2 of row 2. The pointer returned is that of texel (1, 2), while the
  // pitch of 16 remains that of the whole 4 texel row.
  const RECT rect{1, 2, 3, 3};
  ASSERT_EQ(D3D_OK, managed->LockRect(0, &locked, &rect, 0));
  EXPECT_EQ(16, locked.Pitch);
  EXPECT_EQ(D3DERR_INVALIDCALL, managed->LockRect(0, &locked, nullptr, 0));  // already locked
  static_cast<DWORD*>(locked.pBits)[0] = 0x11223344;
  static_cast<DWORD*>(locked.pBits)[1] = 0x55667788;
  ASSERT_EQ(D3D_OK, managed->UnlockRect(0));
  // Each unlock needs its own lock, so a second one in a row is an error.
  EXPECT_EQ(D3DERR_INVALIDCALL, managed->UnlockRect(0));
  // The buffer starts as all ones so that each zero below must have come from GL. Texels outside
  // the rectangle were never written, so the texture has to start out zeroed.
  std::vector<DWORD> texels(16, 0xFFFFFFFF);
  // The cast reaches the implementation's own class to get the GL texture name, since the pixels
  // must be read from GL and not from a copy in memory.
  const D3D9TextureStore& store = static_cast<D3D9Texture*>(managed)->image.store;
  // BGRA in unsigned bytes lands in a little-endian DWORD as 0xAARRGGBB, so the texels compare
  // directly with the values written through the lock.
  glGetTextureImage(store.texture, 0, GL_BGRA, GL_UNSIGNED_BYTE, 64, texels.data());
  std::vector<DWORD> expected(16, 0);
  expected[2 * 4 + 1] = 0x11223344;
  expected[2 * 4 + 2] = 0x55667788;
  EXPECT_EQ(expected, texels);

  // A volume box in system memory, moved into a default-pool volume.
  IDirect3DVolumeTexture9* source = nullptr;
  IDirect3DVolumeTexture9* volume = nullptr;
  ASSERT_EQ(D3D_OK, device->CreateVolumeTexture(4, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &source, nullptr));
  Keep(source);
  ASSERT_EQ(D3D_OK, device->CreateVolumeTexture(4, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &volume, nullptr));
  Keep(volume);
  D3DLOCKED_BOX lockedBox{};
  EXPECT_EQ(D3DERR_INVALIDCALL, volume->LockBox(0, &lockedBox, nullptr, 0));
  // The fields run left, top, right, bottom, front, back, with the far edges exclusive: columns 1
  // and 2, rows 1 and 2, slices 2 and 3.
  const D3DBOX box{1, 1, 3, 3, 2, 4};
  ASSERT_EQ(D3D_OK, source->LockBox(0, &lockedBox, &box, 0));
  EXPECT_EQ(16, lockedBox.RowPitch);
  // A slice is 4 rows of 16 bytes. As with rectangles, both pitches describe the whole level and
  // not the box.
  EXPECT_EQ(64, lockedBox.SlicePitch);
  // The pointer already stands at the box's corner, so the loops count from 0. Each voxel stores
  // its own position in the box, which makes any shift or swapped axis visible.
  for (UINT z = 0; z < 2; ++z)
    for (UINT y = 0; y < 2; ++y)
      for (UINT x = 0; x < 2; ++x)
        reinterpret_cast<DWORD*>(static_cast<std::uint8_t*>(lockedBox.pBits) + z * 64 + y * 16)[x] =
            0xFF000000 | (z << 16) | (y << 8) | x;
  ASSERT_EQ(D3D_OK, source->UnlockBox(0));
  const D3DBOX outside{0, 0, 5, 1, 0, 1};
  EXPECT_EQ(D3DERR_INVALIDCALL, source->LockBox(0, &lockedBox, &outside, 0));
  ASSERT_EQ(D3D_OK, device->UpdateTexture(source, volume));
  // The voxels start as 1, a value that neither the box nor the zeroed rest contains, so a read
  // that did nothing would fail.
  std::vector<DWORD> voxels(64, 1);
  glGetTextureImage(static_cast<D3D9VolumeTexture*>(volume)->image.store.texture, 0, GL_BGRA, GL_UNSIGNED_BYTE, 256,
                    voxels.data());
  for (UINT z = 0; z < 4; ++z)
    for (UINT y = 0; y < 4; ++y)
      for (UINT x = 0; x < 4; ++x) {
        bool in = x >= 1 && x < 3 && y >= 1 && y < 3 && z >= 2;
        // The box's corner is subtracted to recover the value written there: voxel (1, 1, 2) holds
        // 0xFF000000 and voxel (2, 2, 3) holds 0xFF010101.
        DWORD want = in ? 0xFF000000 | ((z - 2) << 16) | ((y - 1) << 8) | (x - 1) : 0;
        EXPECT_EQ(want, voxels[z * 16 + y * 4 + x]) << x << y << z;
      }

  // The back buffer made lockable reads what was cleared into it.
  IDirect3DSurface9* backBuffer = nullptr;
  ASSERT_EQ(D3D_OK, device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer));
  Keep(backBuffer);
  ASSERT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0));
  ASSERT_EQ(D3D_OK, backBuffer->LockRect(&locked, nullptr, D3DLOCK_READONLY));
  // Pixel 7 of row 5 is indexed by the width alone, which relies on rows that carry no padding.
  EXPECT_EQ(0xFF102030u, static_cast<DWORD*>(locked.pBits)[kWidth * 5 + 7]);
  ASSERT_EQ(D3D_OK, backBuffer->UnlockRect());
  EXPECT_EQ(D3D_OK, device->SetDialogBoxMode(TRUE));
}

// A lockable default-pool surface lives in its GL texture: a lock reads and
// writes through a copy that goes when the lock ends, while a managed
// texture keeps its copy for its life.
TEST_F(D3D9Test, ALocksCopyOfADefaultPoolSurfaceGoesAtUnlock) {
  IDirect3DSurface9* target = nullptr;
  ASSERT_EQ(D3D_OK, device->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &target, nullptr));
  Keep(target);
  const D3D9Image& image = *static_cast<D3D9Surface*>(target)->image;
  // Capacity is measured and not size, because a vector that was merely cleared would have size 0
  // and still hold its memory. The reference to the image stays valid while the target lives.
  const auto copyBytes = [&] { return image.store.cpuImages.empty() ? 0 : image.store.cpuImages[0].capacity(); };
  EXPECT_EQ(0u, copyBytes());
  ASSERT_EQ(D3D_OK, device->ColorFill(target, nullptr, 0xFF405060));
  D3DLOCKED_RECT locked{};
  const RECT one{2, 3, 4, 4};
  ASSERT_EQ(D3D_OK, target->LockRect(&locked, &one, 0));
  // The fill happened in GL, so finding its colour here shows that the lock fetched the pixels
  // first.
  EXPECT_EQ(0xFF405060u, static_cast<DWORD*>(locked.pBits)[0]);
  // The rectangle starts at (2, 3), so index 1 is the pixel at (3, 3).
  static_cast<DWORD*>(locked.pBits)[1] = 0xFF0A0B0C;
  ASSERT_EQ(D3D_OK, target->UnlockRect());
  EXPECT_EQ(0u, copyBytes());
  ASSERT_EQ(D3D_OK, target->LockRect(&locked, nullptr, D3DLOCK_READONLY));
  // The copy of the whole surface is 8 * 8 pixels of 4 bytes, 256 bytes.
  EXPECT_EQ(256u, copyBytes());
  const DWORD* rows = static_cast<const DWORD*>(locked.pBits);
  const int pitch = locked.Pitch / 4;
  // Three pixels tell the cases apart: (3, 3) was written, (2, 3) was locked but left alone, and
  // (7, 7) lay outside the rectangle. The upload must change only the first.
  EXPECT_EQ(0xFF0A0B0Cu, rows[3 * pitch + 3]);
  EXPECT_EQ(0xFF405060u, rows[3 * pitch + 2]);
  EXPECT_EQ(0xFF405060u, rows[7 * pitch + 7]);
  ASSERT_EQ(D3D_OK, target->UnlockRect());
  EXPECT_EQ(0u, copyBytes());

  IDirect3DTexture9* managed = nullptr;
  ASSERT_EQ(D3D_OK, device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr));
  Keep(managed);
  ASSERT_EQ(D3D_OK, managed->LockRect(0, &locked, nullptr, 0));
  ASSERT_EQ(D3D_OK, managed->UnlockRect(0));
  EXPECT_EQ(64u, static_cast<D3D9Texture*>(managed)->image.store.cpuImages[0].size());
}

// Levels and faces of system-memory textures reach the default-pool ones,
// a destination with fewer levels taking the source levels of its size.
TEST_F(D3D9Test, UpdateTextureCopiesEveryLevelAndFace) {
  IDirect3DCubeTexture9* source = nullptr;
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(D3D_OK, device->CreateCubeTexture(4, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &source, nullptr));
  Keep(source);
  ASSERT_EQ(D3D_OK, device->CreateCubeTexture(4, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &cube, nullptr));
  Keep(cube);
  for (DWORD face = 0; face < 6; ++face)
    for (UINT level = 0; level < 2; ++level) {
      IDirect3DSurface9* surface = nullptr;
      ASSERT_EQ(D3D_OK, source->GetCubeMapSurface(D3DCUBEMAP_FACES(face), level, &surface));
      UINT edge = 4 >> level;
      // Each face and level gets its own byte, for example 5 * 16 + 1 = 81 for face 5, level 1, so
      // a face or level copied to the wrong place cannot go unnoticed.
      Fill(surface, std::vector<std::uint8_t>(edge * edge * 4, BYTE(face * 16 + level)), edge * 4);
      // GetCubeMapSurface adds a reference for the caller. It is given back here, before the next
      // surface is fetched into the same variable's successor.
      surface->Release();
    }
  ASSERT_EQ(D3D_OK, device->UpdateTexture(source, cube));
  const D3D9TextureStore& store = static_cast<D3D9CubeTexture*>(cube)->image.store;
  for (GLint face = 0; face < 6; ++face)
    for (GLint level = 0; level < 2; ++level) {
      GLsizei edge = 4 >> level;
      std::vector<std::uint8_t> texels(edge * edge * 4, 0);
      // This GL call addresses the faces of a cube map through the z offset, one layer for each
      // face.
      glGetTextureSubImage(store.texture, level, 0, 0, face, edge, edge, 1, GL_BGRA, GL_UNSIGNED_BYTE,
                           GLsizei(texels.size()), texels.data());
      EXPECT_EQ(std::vector<std::uint8_t>(texels.size(), BYTE(face * 16 + level)), texels) << face << level;
    }

  IDirect3DTexture9* mipped = nullptr;
  IDirect3DTexture9* top = nullptr;
  // The source chain runs 8, 4, 2, 1 and the destination is a single 4 by 4 level. Levels are
  // paired by size, so the destination must receive source level 1.
  ASSERT_EQ(D3D_OK, device->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &mipped, nullptr));
  Keep(mipped);
  ASSERT_EQ(D3D_OK, device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &top, nullptr));
  Keep(top);
  D3DLOCKED_RECT locked{};
  // Only level 1 is filled. The pattern can then reach the destination from no other level.
  ASSERT_EQ(D3D_OK, mipped->LockRect(1, &locked, nullptr, 0));
  std::memset(locked.pBits, 0x5A, 4 * 16);
  ASSERT_EQ(D3D_OK, mipped->UnlockRect(1));
  ASSERT_EQ(D3D_OK, device->UpdateTexture(mipped, top));
  std::vector<std::uint8_t> texels(64, 0);
  glGetTextureImage(static_cast<D3D9Texture*>(top)->image.store.texture, 0, GL_BGRA, GL_UNSIGNED_BYTE, 64,
                    texels.data());
  EXPECT_EQ(std::vector<std::uint8_t>(64, 0x5A), texels);
  // The copy runs one way, from system memory to the default pool, and between textures of one
  // kind: the reversed pair and the cube into a flat texture are both refused.
  EXPECT_EQ(D3DERR_INVALIDCALL, device->UpdateTexture(top, mipped));
  EXPECT_EQ(D3DERR_INVALIDCALL, device->UpdateTexture(source, top));
}

TEST_F(D3D9Test, ShaderBlobsAreWalkedWithinTheirBound) {
  std::vector<DWORD> blob = D3D9_MakeShaderBlob(D3DVS_VERSION(3, 0), kVertexGlsl);
  EXPECT_EQ(0u, blob[6]);  // the constant count, byte 24
  // The shader text starts at byte 40 of the blob, after the tokens and the header. Twenty
  // characters are enough to prove the offset.
  EXPECT_EQ(0, std::strncmp(reinterpret_cast<const char*>(blob.data()) + 40, kVertexGlsl, 20));
  EXPECT_EQ(0x0000FFFFu, blob.back());
  IDirect3DVertexShader9* shader = nullptr;
  ASSERT_EQ(D3D_OK, device->CreateVertexShader(blob.data(), &shader));
  Keep(shader);
  IDirect3DPixelShader9* pixel = nullptr;
  // The version token says which kind of shader the blob holds, and it is checked against the call
  // that receives it.
  EXPECT_EQ(D3DERR_INVALIDCALL, device->CreatePixelShader(blob.data(), &pixel));  // a vertex blob
  // This blob is well formed but its text does not compile. The error must come at creation, not
  // at a later draw.
  std::vector<DWORD> broken = D3D9_MakeShaderBlob(D3DPS_VERSION(3, 0), "#version 450 core\nvoid main() { nope }\n");
  EXPECT_EQ(D3DERR_INVALIDCALL, device->CreatePixelShader(broken.data(), &pixel));

  // Empty comments up to the bound and past it, and no end token among them.
  std::vector<DWORD> endless(D3D9_SHADER_BLOB_BOUND + 16, 0x0000FFFE);
  std::copy(blob.begin(), blob.end() - 1, endless.begin());
  EXPECT_EQ(D3DERR_INVALIDCALL, device->CreateVertexShader(endless.data(), &shader));
  std::vector<DWORD> stray = blob;
  // Inserted just before the end token, so the comment is still read normally. A token that is
  // neither a comment nor the end makes the blob invalid.
  stray.insert(stray.end() - 1, 0x02000001);  // an instruction token
  EXPECT_EQ(D3DERR_INVALIDCALL, device->CreateVertexShader(stray.data(), &shader));
  std::vector<DWORD> overlong = blob;
  // The length sits in the upper half, here 32767 DWORDs, so stepping over the comment passes the
  // true end token. The vector is then filled up to the bound with zeros, which keeps reads within
  // the bound inside its memory and offers no other end token.
  overlong[1] = 0x0000FFFE | (0x7FFFu << 16);  // a comment running over the end token
  overlong.resize(D3D9_SHADER_BLOB_BOUND, 0);
  EXPECT_EQ(D3DERR_INVALIDCALL, device->CreateVertexShader(overlong.data(), &shader));
  // One comment holds at most 32767 DWORDs, or 131068 bytes, and 200000 characters do not fit. The
  // maker answers with an empty blob and does not cut the text short.
  EXPECT_TRUE(D3D9_MakeShaderBlob(D3DVS_VERSION(3, 0), std::string(200000, ' ')).empty());
}

TEST_F(D3D9Test, StateIsKeptAndBoundObjectsAreReferenced) {
  // The reference looks straight into the live device, so each check below sees the effect of the
  // calls made before it.
  auto& state = static_cast<D3D9Device*>(device)->state;
  EXPECT_EQ(4u, state.renderStates[23]);             // ZFUNC less or equal
  EXPECT_EQ(3u, state.renderStates[22]);             // CULLMODE counter-clockwise
  EXPECT_EQ(0u, state.renderStates[D3DRS_ZENABLE]);  // no automatic depth surface
  EXPECT_EQ(4u, state.stageStates[0][1]);            // stage 0 modulates
  EXPECT_EQ(1u, state.stageStates[1][1]);            // the others are off
  EXPECT_EQ(5u, state.stageStates[5][11]);           // each stage its own coordinates
  // A transform that was never set reads as identity, at least on the diagonal entry checked here.
  EXPECT_EQ(1.0f, state.Transform(D3DTS_VIEW).m[2][2]);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(D3D_OK, device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr));
  // The count is taken while the test still holds its own reference. After SetTexture and Release
  // only the device's reference remains, so the count must not move; unbinding then destroys the
  // texture and it falls by one.
  long alive = D3D9_LiveObjectCount();
  ASSERT_EQ(D3D_OK, device->SetTexture(D3DVERTEXTEXTURESAMPLER0 + 1, texture));
  texture->Release();
  EXPECT_EQ(alive, D3D9_LiveObjectCount());
  // Vertex samplers are numbered far above the pixel ones but share one array with them. The
  // second vertex sampler lands in slot 18, so the first lands in slot 17.
  EXPECT_EQ(texture, state.textures[18]);
  ASSERT_EQ(D3D_OK, device->SetTexture(D3DVERTEXTEXTURESAMPLER0 + 1, nullptr));
  EXPECT_EQ(alive - 1, D3D9_LiveObjectCount());
  // The number passed is a sampler and not an array slot: pixel samplers end at 15, and 16 is
  // refused even for a null texture.
  EXPECT_EQ(D3DERR_INVALIDCALL, device->SetTexture(16, nullptr));

  IDirect3DVertexBuffer9* vertices = nullptr;
  ASSERT_EQ(D3D_OK, device->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, 0x144, D3DPOOL_DEFAULT, &vertices, nullptr));
  ASSERT_EQ(D3D_OK, device->SetStreamSource(0, vertices, 8, 28));
  vertices->Release();  // the device's reference keeps it for the draws
  IDirect3DSurface9* target = Target(4, 4, D3DFMT_A8R8G8B8);
  ASSERT_EQ(D3D_OK, device->SetRenderTarget(1, target));
  // Target 0 can never be empty, unlike the others. Index 8 is one past the last of the 8 targets
  // that the caps report.
  EXPECT_EQ(D3DERR_INVALIDCALL, device->SetRenderTarget(0, nullptr));
  EXPECT_EQ(D3DERR_INVALIDCALL, device->SetRenderTarget(8, target));
  // A surface in the default pool is not enough: without the render target or depth usage it can
  // be bound as neither.
  IDirect3DSurface9* plain = Plain(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
  EXPECT_EQ(D3DERR_INVALIDCALL, device->SetRenderTarget(1, plain));
  EXPECT_EQ(D3DERR_INVALIDCALL, device->SetDepthStencilSurface(plain));
  ASSERT_EQ(D3D_OK, device->SetRenderTarget(0, target));
  EXPECT_EQ(4u, state.viewport.Width);  // render target 0 resets the viewport

  ASSERT_EQ(D3D_OK, device->SetRenderState(D3DRS_ZENABLE, 1));
  ASSERT_EQ(D3D_OK, device->SetSamplerState(3, 1 /* ADDRESSU */, 3));
  ASSERT_EQ(D3D_OK, device->SetTextureStageState(7, 11 /* TEXCOORDINDEX */, 7));
  EXPECT_EQ(D3DERR_INVALIDCALL, device->SetTextureStageState(8, 11, 0));
  D3DMATRIX world{};
  world.m[3][0] = 5.0f;
  ASSERT_EQ(D3D_OK, device->SetTransform(D3DTS_WORLD, &world));
  const float constants[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Two constants starting at 222 fill registers 222 and 223, the last two. Starting one later
  // would need register 224, and the call is refused. The check on register 223 below reads 8, the
  // final float of the second vector.
  ASSERT_EQ(D3D_OK, device->SetPixelShaderConstantF(222, constants, 2));
  EXPECT_EQ(D3DERR_INVALIDCALL, device->SetPixelShaderConstantF(223, constants, 2));
  const BOOL flags[2] = {TRUE, TRUE};
  // Registers 15 and 16 would be needed, and the boolean registers end at 15.
  EXPECT_EQ(D3DERR_INVALIDCALL, device->SetVertexShaderConstantB(15, flags, 2));
  // No light 4 was ever set. Enabling it must create one with the default type, directional, which
  // is checked below.
  ASSERT_EQ(D3D_OK, device->LightEnable(4, TRUE));
  D3DMATERIAL9 material{{1, 0.5f, 0.25f, 1}, {}, {}, {}, 8};
  ASSERT_EQ(D3D_OK, device->SetMaterial(&material));
  D3DMATERIAL9 back{};
  ASSERT_EQ(D3D_OK, device->GetMaterial(&back));
  EXPECT_EQ(0.25f, back.Diffuse.b);
  EXPECT_EQ(1u, state.renderStates[D3DRS_ZENABLE]);
  EXPECT_EQ(3u, state.samplerStates[3][1]);
  EXPECT_EQ(7u, state.stageStates[7][11]);
  EXPECT_EQ(5.0f, state.transforms[D3DTS_WORLD].m[3][0]);
  EXPECT_EQ(8.0f, state.pixelFloats[223][3]);
  EXPECT_EQ(D3DLIGHT_DIRECTIONAL, state.lights[4].light.Type);
  EXPECT_EQ(TRUE, state.lights[4].enabled);
  EXPECT_EQ(28u, state.streams[0].stride);

  const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, 3 /* FLOAT4 */, 0, 0, 0}, {0, 16, 4 /* D3DCOLOR */, 0, 10, 0}, D3DDECL_END_ELEMENT};
  IDirect3DVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(D3D_OK, device->CreateVertexDeclaration(elements, &declaration));
  Keep(declaration);
  UINT count = 0;
  // With no array the call only reports the size. The closing element counts too, so two real
  // elements give 3.
  ASSERT_EQ(D3D_OK, declaration->GetDeclaration(nullptr, &count));
  EXPECT_EQ(3u, count);
  ASSERT_EQ(D3D_OK, device->SetVertexDeclaration(declaration));
  EXPECT_EQ(D3D_OK, device->BeginScene());
  // Scenes do not nest and need a matching end: a second begin and a second end are both refused.
  EXPECT_EQ(D3DERR_INVALIDCALL, device->BeginScene());
  EXPECT_EQ(D3D_OK, device->EndScene());
  EXPECT_EQ(D3DERR_INVALIDCALL, device->EndScene());
}

TEST_F(D3D9Test, BuffersUploadTheLockedRange) {
  IDirect3DIndexBuffer9* indices = nullptr;
  ASSERT_EQ(D3D_OK,
            device->CreateIndexBuffer(16, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices, nullptr));
  Keep(indices);
  // The refused call receives the same out pointer, and the lines below go on using it, so a wrong
  // index format must leave that pointer as it was.
  EXPECT_EQ(D3DERR_INVALIDCALL, device->CreateIndexBuffer(16, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &indices, nullptr));
  void* data = nullptr;
  // Offset 8 plus 12 bytes makes 20, past the buffer's 16.
  EXPECT_EQ(D3DERR_INVALIDCALL, indices->Lock(8, 12, &data, 0));
  // A size of 0 locks everything from the offset to the end: 16 - 4 = 12 bytes, room for the six
  // indices copied in.
  ASSERT_EQ(D3D_OK, indices->Lock(4, 0, &data, 0));
  const WORD values[6] = {1, 2, 3, 4, 5, 6};
  std::memcpy(data, values, 12);
  ASSERT_EQ(D3D_OK, indices->Unlock());
  EXPECT_EQ(D3DERR_INVALIDCALL, indices->Unlock());
  WORD stored[8] = {};
  // The contents are read from the GL buffer itself. The two indices ahead of the locked range
  // read 0, so the upload began at byte 4 and the storage started out zeroed.
  glGetNamedBufferSubData(static_cast<D3D9IndexBuffer*>(indices)->buffer, 0, 16, stored);
  const WORD expected[8] = {0, 0, 1, 2, 3, 4, 5, 6};
  EXPECT_EQ(0, std::memcmp(expected, stored, 16));
  D3DINDEXBUFFER_DESC desc{};
  ASSERT_EQ(D3D_OK, indices->GetDesc(&desc));
  EXPECT_EQ(D3DFMT_INDEX16, desc.Format);
  EXPECT_EQ(16u, desc.Size);
}

// A frame: cleared, copied from a plain surface and presented, whole and by
// rectangles.
TEST_F(D3D9Test, PresentsAFrameWithRectangles) {
  IDirect3DSurface9* backBuffer = nullptr;
  ASSERT_EQ(D3D_OK, device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer));
  Keep(backBuffer);
  ASSERT_EQ(D3D_OK, device->BeginScene());
  ASSERT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000080, 1.0f, 0));
  // A scene that is still open blocks the presentation; the same call succeeds after EndScene.
  EXPECT_EQ(D3DERR_INVALIDCALL, device->Present(nullptr, nullptr, nullptr, nullptr));  // inside the scene
  ASSERT_EQ(D3D_OK, device->EndScene());
  EXPECT_EQ(D3D_OK, device->Present(nullptr, nullptr, nullptr, nullptr));
  IDirect3DSwapChain9* chain = nullptr;
  ASSERT_EQ(D3D_OK, device->GetSwapChain(0, &chain));
  Keep(chain);
  const RECT source{0, 0, 32, 24};
  const RECT destination{0, 0, 64, 48};
  // The source is a quarter of the destination's area, so this present has to scale by two in each
  // direction.
  EXPECT_EQ(D3D_OK, chain->Present(&source, &destination, nullptr, nullptr, 0));
  const RECT beyond{0, 0, 65, 48};
  EXPECT_EQ(D3DERR_INVALIDCALL, chain->Present(&beyond, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(D3D_OK, device->SetMaximumFrameLatency(1));
  EXPECT_EQ(D3DERR_INVALIDCALL, device->SetMaximumFrameLatency(17));
  // The last pixel still holds the clear colour after both presents, so presenting leaves the back
  // buffer's contents in place.
  EXPECT_EQ(0xFF000080u, ReadTarget(backBuffer)[kWidth * kHeight - 1]);
}

TEST_F(D3D9Test, AFullScreenDeviceTakesTheWholeDisplay) {
  D3DDISPLAYMODE mode{};
  ASSERT_EQ(D3D_OK, object->GetAdapterDisplayMode(0, &mode));
  // Windowed stays zero from the initialiser, and that is what asks for a full-screen device. The
  // back buffer takes the size of the current display mode.
  D3DPRESENT_PARAMETERS parameters{};
  parameters.BackBufferWidth = mode.Width;
  parameters.BackBufferHeight = mode.Height;
  parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.hDeviceWindow = window;
  D3DDISPLAYMODEEX fullScreen{sizeof(D3DDISPLAYMODEEX), mode.Width,  mode.Height,
                              mode.RefreshRate,         mode.Format, D3DSCANLINEORDERING_PROGRESSIVE};
  IDirect3DDevice9Ex* made = nullptr;
  // Without a display mode beside the parameters, a full-screen request is refused. The next call
  // differs only in passing one.
  EXPECT_EQ(D3DERR_INVALIDCALL, object->CreateDeviceEx(0, D3DDEVTYPE_HAL, window, D3DCREATE_MIXED_VERTEXPROCESSING,
                                                       &parameters, nullptr, &made));
  ASSERT_EQ(D3D_OK, object->CreateDeviceEx(0, D3DDEVTYPE_HAL, window, D3DCREATE_MIXED_VERTEXPROCESSING, &parameters,
                                           &fullScreen, &made));
  EXPECT_TRUE(SDL_GetWindowFlags(User_GetSDLWindow(window)) & SDL_WINDOW_FULLSCREEN);
  EXPECT_EQ(D3D_OK, made->Present(nullptr, nullptr, nullptr, nullptr));
  // The device is released by hand so that its end falls inside the test: the window must have
  // left full screen by the check below.
  made->Release();
  EXPECT_FALSE(SDL_GetWindowFlags(User_GetSDLWindow(window)) & SDL_WINDOW_FULLSCREEN);
}

TEST(D3D9PixelCentre, ShiftsHalfAPixelIntoGL) {
  float x = 0, y = 0;
  // Direct3D 9 puts pixel centres on whole coordinates and GL on halves. Clip space is 2 wide, so
  // half a pixel is 0.5 * 2 / 640 = 1/640 in x. In y the shift is negative, because window y runs
  // down and clip y runs up.
  D3D9_PixelCentreShift(D3DVIEWPORT9{0, 0, 640, 480, 0.0f, 1.0f}, &x, &y);
  // Clip x of window position 0 is -1; GL's first centre is at -1 + 1/640.
  EXPECT_FLOAT_EQ(1.0f / 640.0f, x);
  EXPECT_FLOAT_EQ(-1.0f / 480.0f, y);
}

}  // namespace
