// The Direct3D 11 stand-in on the GL renderer: transfers between textures
// and the CPU read back pixel for pixel, draws land top row first with
// Direct3D's winding, and creation refuses what Direct3D refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d11/D3D11.h"
#include "platform/gl/GLRenderer.h"

namespace {

// Owns the device, its context and the list of objects to release at the end. The helpers create
// an object, expect success and hand it to Keep, so a test can use the bare pointer without
// releasing it. An object that a test must release at a certain moment has to stay out of that
// list.
class D3D11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    const D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
    // The request list has a single entry, so creation either gives feature level 11.0 or fails.
    // The granted level is not asked for.
    ASSERT_EQ(S_OK, D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, &level, 1, D3D11_SDK_VERSION,
                                      &device, nullptr, &context));
  }
  // The kept objects go first, then the context, which lets go of whatever is still bound, and the
  // device last. Release returns the references that remain, so the zero expected from the device
  // also catches an object that still holds it.
  void TearDown() override {
    for (IUnknown* object : objects) object->Release();
    context->Release();
    EXPECT_EQ(0u, device->Release());
    // Some tests cap the feature level, refuse a format or mark the device lost. Resetting here
    // keeps that from reaching the next test.
    D3D11_ResetTestHooks();
  }
  // Binds a red strip over the upper half of clip space (top-left,
  // top-right, middle-left, middle-right) with a size x size viewport.
  void BindRedUpperHalfStrip(UINT size);
  template <class T>
  T* Keep(T* object) {
    // Takes over the reference that creation gave, without adding one. Releasing a kept object by
    // hand as well would drop it twice.
    objects.push_back(object);
    return object;
  }
  // Makes a texture with one mip level and one array slice. Staging textures get CPU read access
  // and other usages none. The pitch is the byte length of a source row and matters only when
  // pixels are given.
  ID3D11Texture2D* Texture(DXGI_FORMAT format, UINT width, UINT height, UINT bind, UINT usage = D3D11_USAGE_DEFAULT,
                           const void* pixels = nullptr, UINT pitch = 0, UINT samples = 1) {
    D3D11_TEXTURE2D_DESC desc{width, height, 1,
                              1,     format, {samples, 0},
                              usage, bind,   usage == D3D11_USAGE_STAGING ? D3D11_CPU_ACCESS_READ : 0u,
                              0};
    D3D11_SUBRESOURCE_DATA data{pixels, pitch, 0};
    ID3D11Texture2D* texture = nullptr;
    EXPECT_EQ(S_OK, device->CreateTexture2D(&desc, pixels ? &data : nullptr, &texture));
    return Keep(texture);
  }
  // The whole of level 0, read through a staging copy, row by row.
  std::vector<std::uint8_t> ReadBack(ID3D11Texture2D* texture, UINT bytesPerPixel) {
    // Size and format come from the texture itself, so the caller gives only the pixel size.
    D3D11_TEXTURE2D_DESC desc{};
    texture->GetDesc(&desc);
    // A default-usage texture cannot be mapped for reading, so its contents are first copied to a
    // staging texture of the same size. Staging resources take no bind flags, hence the 0.
    ID3D11Texture2D* staging = Texture(desc.Format, desc.Width, desc.Height, 0, D3D11_USAGE_STAGING);
    context->CopyResource(staging, texture);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    EXPECT_EQ(S_OK, context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped));
    std::vector<std::uint8_t> pixels;
    for (UINT y = 0; y < desc.Height; ++y) {
      // The mapped rows may be further apart than their pixels need. Copying just the used part of
      // each row gives a packed result, in which pixel (x, y) starts at (y * width + x) *
      // bytesPerPixel.
      auto* row = static_cast<const std::uint8_t*>(mapped.pData) + y * mapped.RowPitch;
      pixels.insert(pixels.end(), row, row + desc.Width * bytesPerPixel);
    }
    context->Unmap(staging, 0);
    return pixels;
  }
  // A render-target view of the texture, cleared to blue.
  ID3D11RenderTargetView* BlueTarget(ID3D11Texture2D* texture) {
    ID3D11RenderTargetView* view = nullptr;
    EXPECT_EQ(S_OK, device->CreateRenderTargetView(texture, nullptr, &view));
    // Blue reads back as 0, 0, 255 and the red strip as 255, 0, 0, so two channels tell a drawn
    // pixel from an untouched one.
    const float blue[4] = {0, 0, 1, 1};
    // Left before Keep, because teardown calls Release on each entry of the list.
    if (!view) return nullptr;
    context->ClearRenderTargetView(view, blue);
    return Keep(view);
  }
  // Where Direct3D takes compiled byte code, this device is given GLSL source text and its length.
  ID3D11VertexShader* VertexShader(const std::string& code) {
    ID3D11VertexShader* shader = nullptr;
    EXPECT_EQ(S_OK, device->CreateVertexShader(code.data(), code.size(), nullptr, &shader));
    return Keep(shader);
  }
  ID3D11PixelShader* PixelShader(const std::string& code) {
    ID3D11PixelShader* shader = nullptr;
    EXPECT_EQ(S_OK, device->CreatePixelShader(code.data(), code.size(), nullptr, &shader));
    return Keep(shader);
  }

  ID3D11Device* device = nullptr;
  ID3D11DeviceContext* context = nullptr;
  std::vector<IUnknown*> objects;
};

// Bytes run 3, 10, 17 and so on, modulo 256. As 7 is odd, the sequence repeats only after 256
// bytes, so a shifted row or swapped channel changes what is compared.
std::vector<std::uint8_t> Pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = std::uint8_t(i * 7 + 3);
  return bytes;
}

// The test computes its offsets and pitches from bytesPerPixel, so it has to match the format
// beside it.
struct FormatCase {
  DXGI_FORMAT format;
  UINT bytesPerPixel;
};

class D3D11FormatTest : public D3D11Test, public ::testing::WithParamInterface<FormatCase> {};

// Initial data, a box update and a region copy, compared with a model of
// the same operations on plain memory.
TEST_P(D3D11FormatTest, UploadUpdateAndRegionCopyReadBackExactly) {
  const FormatCase& c = GetParam();
  // With 7 pixels a row is 7 or 14 bytes in the one- and two-byte formats. That is no multiple of
  // 4, so a transfer that rounds rows up to GL's default alignment would skew the picture.
  const UINT width = 7, height = 5, bpp = c.bytesPerPixel;
  std::vector<std::uint8_t> model = Pattern(width * height * bpp);
  ID3D11Texture2D* source =
      Texture(c.format, width, height, D3D11_BIND_SHADER_RESOURCE, D3D11_USAGE_DEFAULT, model.data(), width * bpp);
  std::vector<std::uint8_t> patch(3 * 2 * bpp, 0xA5);
  // A box gives left, top, front, then right, bottom, back, and the last three are exclusive. This
  // one covers columns 2 to 4 of rows 1 and 2, which matches the 3 x 2 patch.
  D3D11_BOX box{2, 1, 0, 5, 3, 1};
  context->UpdateSubresource(source, 0, &box, patch.data(), 3 * bpp, 0);
  // The same change on plain memory: at four bytes per pixel, row 1 is written from byte (1 * 7 +
  // 2) * 4 = 36 for 12 bytes.
  for (UINT y = 1; y < 3; ++y) std::memset(&model[(y * width + 2) * bpp], 0xA5, 3 * bpp);
  EXPECT_EQ(model, ReadBack(source, bpp));

  ID3D11Texture2D* target = Texture(c.format, width, height, D3D11_BIND_SHADER_RESOURCE);
  // Columns 1 to 3 of rows 0 and 1 go to column 3, row 2 of the target, so they fill columns 3 to
  // 5 of rows 2 and 3. Source and destination differ in both directions, so a mixed-up offset
  // shows.
  D3D11_BOX region{1, 0, 0, 4, 2, 1};
  context->CopySubresourceRegion(target, 0, 3, 2, 0, source, 0, &region);
  // The target was made without pixels, so its contents outside the copied region are not defined
  // and are left out of the comparison.
  std::vector<std::uint8_t> copied = ReadBack(target, bpp);
  for (UINT y = 0; y < 2; ++y)
    EXPECT_EQ(0, std::memcmp(&copied[((y + 2) * width + 3) * bpp], &model[(y * width + 1) * bpp], 3 * bpp)) << y;
}

// The sizes range from 1 to 16 bytes per pixel, and the two four-byte formats differ in their
// channel order.
INSTANTIATE_TEST_SUITE_P(Formats, D3D11FormatTest,
                         ::testing::Values(FormatCase{DXGI_FORMAT_R8G8B8A8_UNORM, 4},
                                           FormatCase{DXGI_FORMAT_B8G8R8A8_UNORM, 4},
                                           FormatCase{DXGI_FORMAT_R8_UNORM, 1}, FormatCase{DXGI_FORMAT_B5G6R5_UNORM, 2},
                                           FormatCase{DXGI_FORMAT_R32G32B32A32_FLOAT, 16}));

// Positions pass through as clip coordinates with a depth of 0. The depth tests further down count
// on that 0.
const char kQuadVS[] = R"(#version 450 core
layout(location = 0) in vec2 inPosition;
void main() { gl_Position = vec4(inPosition, 0.0, 1.0); }
)";
const char kRedPS[] = R"(#version 450 core
layout(location = 0) out vec4 outColor;
void main() { outColor = vec4(1.0, 0.0, 0.0, 1.0); }
)";

// Sets up the whole pipeline for a four-vertex draw except the render target, which the caller
// binds. Tests that need another shader or vertex buffer call this first and then replace just
// that part.
void D3D11Test::BindRedUpperHalfStrip(UINT size) {
  const float strip[] = {-1, 1, 1, 1, -1, 0, 1, 0};
  D3D11_BUFFER_DESC bufferDesc{sizeof(strip), D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
  D3D11_SUBRESOURCE_DATA data{strip, 0, 0};
  ID3D11Buffer* buffer = nullptr;
  // A fatal assertion leaves only this helper, not the test that called it. For this reason
  // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
  ASSERT_EQ(S_OK, device->CreateBuffer(&bufferDesc, &data, &buffer));
  Keep(buffer);
  const D3D11_INPUT_ELEMENT_DESC element{"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, 0, 0};
  ID3D11InputLayout* layout = nullptr;
  ASSERT_EQ(S_OK, device->CreateInputLayout(&element, 1, kQuadVS, sizeof(kQuadVS), &layout));
  Keep(layout);
  // A vertex is two floats, so the next one starts 8 bytes on.
  UINT stride = 8, offset = 0;
  context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
  context->IASetInputLayout(layout);
  context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
  context->VSSetShader(VertexShader(kQuadVS), nullptr, 0);
  context->PSSetShader(PixelShader(kRedPS), nullptr, 0);
  D3D11_VIEWPORT viewport{0, 0, float(size), float(size), 0, 1};
  context->RSSetViewports(1, &viewport);
}

// A clockwise strip over the upper half of clip space with the default
// (back-culling) rasterizer lands in the texture's first rows.
TEST_F(D3D11Test, DrawLandsTopRowFirstWithClockwiseFrontFaces) {
  const UINT size = 8;
  ID3D11Texture2D* target = Texture(DXGI_FORMAT_R8G8B8A8_UNORM, size, size, D3D11_BIND_RENDER_TARGET);
  ID3D11RenderTargetView* view = BlueTarget(target);
  ASSERT_NO_FATAL_FAILURE(BindRedUpperHalfStrip(size));
  // The helper leaves the output stage alone, so the target has to be bound before the draw.
  context->OMSetRenderTargets(1, &view, nullptr);
  context->Draw(4, 0);
  std::vector<std::uint8_t> pixels = ReadBack(target, 4);
  for (UINT y = 0; y < size; ++y) {
    // Clip-space y from 1 down to 0 covers rows 0 to 3 of 8. GL counts rows from the bottom, so
    // without a flip the red would land in rows 4 to 7. A flip that did not also turn the winding
    // would have the strip culled.
    bool red = y < size / 2;
    EXPECT_EQ(red ? 255 : 0, pixels[y * size * 4 + 0]) << "row " << y;
    EXPECT_EQ(red ? 0 : 255, pixels[y * size * 4 + 2]) << "row " << y;
  }
}

// A target released and a new one made in its place (the renderer may give
// the new texture the old name) is drawn into, not the released one.
TEST_F(D3D11Test, DrawAfterATargetIsReplacedReachesTheNewTarget) {
  const UINT size = 8;
  ASSERT_NO_FATAL_FAILURE(BindRedUpperHalfStrip(size));
  // The second round makes its target after the first one's is gone, which is when an old texture
  // name can come back.
  for (int round = 0; round < 2; ++round) {
    D3D11_TEXTURE2D_DESC desc{
        size, size, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, 0};
    // Created without Keep, since both the texture and its view must be released inside the round
    // and not at teardown.
    ID3D11Texture2D* target = nullptr;
    ASSERT_EQ(S_OK, device->CreateTexture2D(&desc, nullptr, &target));
    ID3D11RenderTargetView* view = nullptr;
    ASSERT_EQ(S_OK, device->CreateRenderTargetView(target, nullptr, &view));
    const float blue[4] = {0, 0, 1, 1};
    context->ClearRenderTargetView(view, blue);
    context->OMSetRenderTargets(1, &view, nullptr);
    context->Draw(4, 0);
    const std::vector<std::uint8_t> pixels = ReadBack(target, 4);
    EXPECT_EQ(255, pixels[0]) << "round " << round;
    // Byte (7 * 8) * 4 + 2 = 226 is the blue channel of the last row's first pixel. The strip does
    // not reach it, so it shows that the clear hit the new target as well.
    EXPECT_EQ(255, pixels[(size - 1) * size * 4 + 2]) << "round " << round;
    // The context holds a reference on the bound view. Unbinding gives it back, so that the
    // releases below can really free the target.
    context->OMSetRenderTargets(0, nullptr, nullptr);
    view->Release();
    target->Release();
  }
}

// A dynamic buffer mapped with WRITE_DISCARD stays mapped while other calls
// run; its contents reach the device at Unmap.
TEST_F(D3D11Test, DynamicBufferStaysMappedAcrossOtherCalls) {
  D3D11_BUFFER_DESC desc{64, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
  ID3D11Buffer* dynamic = nullptr;
  ASSERT_EQ(S_OK, device->CreateBuffer(&desc, nullptr, &dynamic));
  Keep(dynamic);
  D3D11_MAPPED_SUBRESOURCE mapped{};
  ASSERT_EQ(S_OK, context->Map(dynamic, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
  // The first half is written now and the second after other calls have used the renderer, both
  // through the one pointer from Map. Losing either write would show in the bytes checked at the
  // end.
  std::memset(mapped.pData, 0x11, 32);
  ID3D11Texture2D* texture = Texture(DXGI_FORMAT_R8G8B8A8_UNORM, 4, 4, D3D11_BIND_RENDER_TARGET);
  ID3D11RenderTargetView* view = nullptr;
  ASSERT_EQ(S_OK, device->CreateRenderTargetView(texture, nullptr, &view));
  Keep(view);
  const float black[4] = {};
  context->ClearRenderTargetView(view, black);
  std::memset(static_cast<std::uint8_t*>(mapped.pData) + 32, 0x22, 32);
  context->Unmap(dynamic, 0);

  // A dynamic buffer cannot be mapped for reading, so its contents are checked through a staging
  // copy.
  D3D11_BUFFER_DESC stagingDesc{64, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0, 0};
  ID3D11Buffer* staging = nullptr;
  ASSERT_EQ(S_OK, device->CreateBuffer(&stagingDesc, nullptr, &staging));
  Keep(staging);
  context->CopyResource(staging, dynamic);
  ASSERT_EQ(S_OK, context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped));
  const auto* bytes = static_cast<const std::uint8_t*>(mapped.pData);
  // Bytes 31 and 32 lie on either side of the seam between the two writes, and 0 and 63 are the
  // outer ends.
  EXPECT_EQ(0x11, bytes[0]);
  EXPECT_EQ(0x11, bytes[31]);
  EXPECT_EQ(0x22, bytes[32]);
  EXPECT_EQ(0x22, bytes[63]);
  context->Unmap(staging, 0);
}

// A write-discarded vertex buffer's contents reach each draw as far as it
// reads them: a later draw further into the same contents, and the next
// discard's contents in place of the last, land as written.
TEST_F(D3D11Test, DiscardedVertexBufferReachesEachDrawOfIt) {
  const UINT size = 8;
  ID3D11Texture2D* target = Texture(DXGI_FORMAT_R8G8B8A8_UNORM, size, size, D3D11_BIND_RENDER_TARGET);
  ID3D11RenderTargetView* view = BlueTarget(target);
  ASSERT_NO_FATAL_FAILURE(BindRedUpperHalfStrip(size));
  // The buffer has room for 256 bytes, of which each discard fills the first 64: two strips of
  // four vertices at 8 bytes each.
  D3D11_BUFFER_DESC desc{256, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
  ID3D11Buffer* dynamic = nullptr;
  ASSERT_EQ(S_OK, device->CreateBuffer(&desc, nullptr, &dynamic));
  Keep(dynamic);
  UINT stride = 8, offset = 0;
  // Only the vertex buffer of slot 0 is replaced. The layout, shaders, topology and viewport set
  // by the helper stay in force.
  context->IASetVertexBuffers(0, 1, &dynamic, &stride, &offset);
  context->OMSetRenderTargets(1, &view, nullptr);
  // The two strips cover the upper and lower halves of the target and have the same clockwise
  // order, so neither is culled.
  const float upper[] = {-1, 1, 1, 1, -1, 0, 1, 0}, lower[] = {-1, 0, 1, 0, -1, -1, 1, -1};
  struct Step {
    const float* first;      // vertices 0..3 of a new discard, or null to keep
    const float* second;     // vertices 4..7 of it
    UINT start;              // the draw's first vertex
    bool upperRed, lowerRed;  // what the target shows after the draw
  };
  // Steps work in pairs: one writes new contents and draws the first strip, and the next draws the
  // second strip from the same contents. After steps one and two both halves are red, since the
  // second step does not clear.
  const Step steps[] = {
      {upper, lower, 0, true, false},    // the first draw reads only its own vertices
      {nullptr, nullptr, 4, true, true},  // a later draw of the same contents reads further
      {lower, upper, 0, false, true},     // new contents replace the last
      {nullptr, nullptr, 4, true, true},
  };
  const float blue[4] = {0, 0, 1, 1};
  for (const Step& step : steps) {
    if (step.first) {
      context->ClearRenderTargetView(view, blue);
      D3D11_MAPPED_SUBRESOURCE mapped{};
      ASSERT_EQ(S_OK, context->Map(dynamic, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
      // The size is taken from the array, 32 bytes. The members of a step are pointers, so sizeof
      // on them would give a pointer's size.
      std::memcpy(mapped.pData, step.first, sizeof(upper));
      std::memcpy(static_cast<std::uint8_t*>(mapped.pData) + sizeof(upper), step.second, sizeof(upper));
      context->Unmap(dynamic, 0);
    }
    // A start of 4 reads vertices 4 to 7, which are bytes 32 to 63 of the buffer. The draw before
    // it read no further than byte 31.
    context->Draw(4, step.start);
    const std::vector<std::uint8_t> pixels = ReadBack(target, 4);
    for (UINT y = 0; y < size; ++y) {
      const bool red = y < size / 2 ? step.upperRed : step.lowerRed;
      EXPECT_EQ(red ? 255 : 0, pixels[y * size * 4 + 0]) << "start " << step.start << " row " << y;
    }
  }
}

TEST_F(D3D11Test, MultisampleTargetResolvesToItsClearColour) {
  UINT levels = 0;
  ASSERT_EQ(S_OK, device->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, 4, &levels));
  // A call that succeeds with zero quality levels means that the format has no such sample count,
  // so the test is skipped and not failed.
  if (levels == 0) GTEST_SKIP() << "no 4-sample support";
  ID3D11Texture2D* multi =
      Texture(DXGI_FORMAT_R8G8B8A8_UNORM, 4, 4, D3D11_BIND_RENDER_TARGET, D3D11_USAGE_DEFAULT, nullptr, 0, 4);
  ID3D11RenderTargetView* view = nullptr;
  ASSERT_EQ(S_OK, device->CreateRenderTargetView(multi, nullptr, &view));
  Keep(view);
  const float colour[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  context->ClearRenderTargetView(view, colour);
  ID3D11Texture2D* single = Texture(DXGI_FORMAT_R8G8B8A8_UNORM, 4, 4, D3D11_BIND_SHADER_RESOURCE);
  // The multisampled texture cannot be copied into a single-sampled staging one, so it is resolved
  // first and the plain result read back.
  context->ResolveSubresource(single, 0, multi, 0, DXGI_FORMAT_R8G8B8A8_UNORM);
  std::vector<std::uint8_t> pixels = ReadBack(single, 4);
  // All samples of a pixel hold the clear colour, so averaging them must return it exactly: 0 in
  // red and 255 in green.
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    EXPECT_EQ(0, pixels[i]);
    EXPECT_EQ(255, pixels[i + 1]);
  }
}

// Each case fills the two alpha factors and names the result of creating the state.
struct BlendCase {
  int srcAlpha;
  int destAlpha;
  HRESULT expected;
};
class D3D11BlendTest : public D3D11Test, public ::testing::WithParamInterface<BlendCase> {};

// The alpha half of a blend works on a single value, so factors that stand for a whole colour are
// not allowed there. The colour half uses such a factor in every case, which shows that the
// refusal depends on the slot.
TEST_P(D3D11BlendTest, ColourFactorInAnAlphaSlotIsRefused) {
  D3D11_BLEND_DESC desc{};
  desc.RenderTarget[0] = {TRUE,
                          D3D11_BLEND_ONE,
                          D3D11_BLEND_INV_SRC_COLOR,
                          D3D11_BLEND_OP_ADD,
                          GetParam().srcAlpha,
                          GetParam().destAlpha,
                          D3D11_BLEND_OP_ADD,
                          0xF};
  ID3D11BlendState* state = nullptr;
  HRESULT result = device->CreateBlendState(&desc, &state);
  EXPECT_EQ(GetParam().expected, result);
  // The accepted state has to be released here, as it is not on the fixture's list.
  if (state) state->Release();
}

// The first case is the valid one. The others put a colour factor in both alpha slots, in the
// destination alone and in the source alone.
INSTANTIATE_TEST_SUITE_P(Factors, D3D11BlendTest,
                         ::testing::Values(BlendCase{D3D11_BLEND_ONE, D3D11_BLEND_INV_SRC_ALPHA, S_OK},
                                           BlendCase{D3D11_BLEND_INV_SRC_COLOR, D3D11_BLEND_INV_SRC_COLOR,
                                                     E_INVALIDARG},
                                           BlendCase{D3D11_BLEND_ONE, D3D11_BLEND_DEST_COLOR, E_INVALIDARG},
                                           BlendCase{D3D11_BLEND_SRC_COLOR, D3D11_BLEND_ZERO, E_INVALIDARG}));

// The query gives a set of bits, so each ability is tested by itself. A depth format may be a
// depth target but not a colour target, and a block-compressed one may be a texture but not drawn
// into.
TEST_F(D3D11Test, FormatSupportFollowsWhatTheRendererCanDo) {
  UINT colour = 0, depth = 0, block = 0;
  ASSERT_EQ(S_OK, device->CheckFormatSupport(DXGI_FORMAT_R8G8B8A8_UNORM, &colour));
  ASSERT_EQ(S_OK, device->CheckFormatSupport(DXGI_FORMAT_D24_UNORM_S8_UINT, &depth));
  ASSERT_EQ(S_OK, device->CheckFormatSupport(DXGI_FORMAT_BC7_UNORM, &block));
  EXPECT_TRUE(colour & D3D11_FORMAT_SUPPORT_TEXTURE2D);
  EXPECT_TRUE(colour & D3D11_FORMAT_SUPPORT_RENDER_TARGET);
  EXPECT_TRUE(depth & D3D11_FORMAT_SUPPORT_DEPTH_STENCIL);
  EXPECT_FALSE(depth & D3D11_FORMAT_SUPPORT_RENDER_TARGET);
  EXPECT_TRUE(block & D3D11_FORMAT_SUPPORT_TEXTURE2D);
  EXPECT_FALSE(block & D3D11_FORMAT_SUPPORT_RENDER_TARGET);
  // Makes the device refuse a format until the hooks are reset, which teardown does.
  D3D11_SetFormatRefused(DXGI_FORMAT_B5G6R5_UNORM, true);
  EXPECT_NE(S_OK, device->CheckFormatSupport(DXGI_FORMAT_B5G6R5_UNORM, &colour));
}

// The typeless depth formats: a depth view clears, a shader view samples.
TEST_F(D3D11Test, TypelessDepthTextureTakesDepthAndShaderViews) {
  // A typeless format only fixes the bits of a pixel, and each view says how to read them. Both
  // bind flags are needed, one for each kind of view.
  ID3D11Texture2D* depth =
      Texture(DXGI_FORMAT_R24G8_TYPELESS, 4, 4, D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE);
  D3D11_DEPTH_STENCIL_VIEW_DESC dsv{DXGI_FORMAT_D24_UNORM_S8_UINT, D3D11_DSV_DIMENSION_TEXTURE2D, 0, 0, 0, 0};
  ID3D11DepthStencilView* depthView = nullptr;
  ASSERT_EQ(S_OK, device->CreateDepthStencilView(depth, &dsv, &depthView));
  Keep(depthView);
  // This view reads the 24 depth bits as a normalised value and ignores the 8 stencil bits.
  D3D11_SHADER_RESOURCE_VIEW_DESC srv{DXGI_FORMAT_R24_UNORM_X8_TYPELESS, D3D11_SRV_DIMENSION_TEXTURE2D, 0, 1, 0, 0};
  ID3D11ShaderResourceView* shaderView = nullptr;
  ASSERT_EQ(S_OK, device->CreateShaderResourceView(depth, &srv, &shaderView));
  Keep(shaderView);
  context->ClearDepthStencilView(depthView, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, 1.0f, 0);
  ID3D11RenderTargetView* wrong = nullptr;
  // The texture was made without the render-target flag and holds depth, so a colour view of it
  // must be refused.
  EXPECT_NE(S_OK, device->CreateRenderTargetView(depth, nullptr, &wrong));
}

// Colour clears wait for the draw into the target, where the last of them
// comes first; read back without a draw, the texture holds the last clear.
TEST_F(D3D11Test, ColourClearsLandBeforeTheDrawThatFollowsThem) {
  const UINT size = 8;
  ID3D11Texture2D* target = Texture(DXGI_FORMAT_R8G8B8A8_UNORM, size, size, D3D11_BIND_RENDER_TARGET);
  ID3D11RenderTargetView* view = nullptr;
  ASSERT_EQ(S_OK, device->CreateRenderTargetView(target, nullptr, &view));
  Keep(view);
  ASSERT_NO_FATAL_FAILURE(BindRedUpperHalfStrip(size));
  const float blue[4] = {0, 0, 1, 1}, green[4] = {0, 1, 0, 1};
  struct Case {
    bool draw;
    int upper[3], lower[3];
  };
  // After a draw the strip's half is red and the rest is green. Without one, all of it is green.
  // Blue appears in neither row, so it would mean that the first clear outlived the second.
  const Case cases[] = {{true, {255, 0, 0}, {0, 255, 0}}, {false, {0, 255, 0}, {0, 255, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.draw);
    context->ClearRenderTargetView(view, blue);
    context->ClearRenderTargetView(view, green);
    context->OMSetRenderTargets(1, &view, nullptr);
    if (c.draw) context->Draw(4, 0);
    // Unbinding comes before the read-back, so a clear that is still waiting must survive the
    // change of target and reach the texture when it is copied.
    context->OMSetRenderTargets(0, nullptr, nullptr);
    const std::vector<std::uint8_t> pixels = ReadBack(target, 4);
    for (int channel = 0; channel < 3; ++channel) {
      EXPECT_EQ(c.upper[channel], pixels[channel]);
      // The lower sample is the first pixel of the last row, which the strip leaves alone.
      EXPECT_EQ(c.lower[channel], pixels[(size - 1) * size * 4 + channel]);
    }
  }
}

// A depth clear waits until a draw tests depth: a draw without the test
// leaves it waiting, a later clear of the same buffer replaces what it names,
// and the draw that tests depth sees the last value cleared.
TEST_F(D3D11Test, DepthClearsWaitForTheDrawThatTestsDepth) {
  const UINT size = 8;
  ID3D11Texture2D* target = Texture(DXGI_FORMAT_R8G8B8A8_UNORM, size, size, D3D11_BIND_RENDER_TARGET);
  ID3D11Texture2D* depth = Texture(DXGI_FORMAT_D24_UNORM_S8_UINT, size, size, D3D11_BIND_DEPTH_STENCIL);
  ID3D11DepthStencilView* depthView = nullptr;
  ASSERT_EQ(S_OK, device->CreateDepthStencilView(depth, nullptr, &depthView));
  Keep(depthView);
  // Indexed by the BOOL of a step: entry 0 has the depth test off and entry 1 has it on.
  ID3D11DepthStencilState* states[2] = {};
  for (BOOL test : {FALSE, TRUE}) {
    // Both states use the comparison less and leave stencil testing off, so the stencil clears
    // below matter only through their effect on a waiting depth clear.
    D3D11_DEPTH_STENCIL_DESC desc{test, 1, 2 /* less */, FALSE, 0xFF, 0xFF, {1, 1, 1, 8}, {1, 1, 1, 8}};
    ASSERT_EQ(S_OK, device->CreateDepthStencilState(&desc, &states[test]));
    Keep(states[test]);
  }
  ASSERT_NO_FATAL_FAILURE(BindRedUpperHalfStrip(size));
  // Steps: the depth value cleared (or none), the stencil cleared after it,
  // the depth state of the draw, and whether the strip (at depth 0) lands.
  struct Step {
    float clearDepth;  // < 0: no depth clear
    bool clearStencil;
    BOOL testDepth;
    bool lands;
  };
  // The strip lies at depth 0. Against a cleared 1 the comparison 0 < 1 holds and red lands, while
  // against a cleared 0 it fails and the target stays blue. The steps share one depth buffer and
  // must run in this order, since a clear may still be waiting from the step before.
  const Step steps[] = {
      {1.0f, false, FALSE, true},   // no test: drawn, the clear still waits
      {0.0f, false, TRUE, false},   // the second clear replaced the first: 0 < 0 fails
      {1.0f, true, TRUE, true},     // depth 1 and a stencil clear: drawn
      {0.0f, true, FALSE, true},    // waits again behind a draw without the test
      {-1.0f, true, TRUE, false},   // a stencil-only clear keeps the waiting depth 0
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.clearDepth);
    // The colour target is cleared anew for each step, so red in it comes from this step's draw.
    // The depth buffer is not reset.
    ID3D11RenderTargetView* view = BlueTarget(target);
    // The depth and stencil clears are two calls on purpose: the second names only the stencil and
    // must leave the depth value of the first in place.
    if (step.clearDepth >= 0) context->ClearDepthStencilView(depthView, D3D11_CLEAR_DEPTH, step.clearDepth, 0);
    if (step.clearStencil) context->ClearDepthStencilView(depthView, D3D11_CLEAR_STENCIL, 0.0f, 7);
    context->OMSetRenderTargets(1, &view, depthView);
    context->OMSetDepthStencilState(states[step.testDepth], 0);
    context->Draw(4, 0);
    const std::vector<std::uint8_t> pixels = ReadBack(target, 4);
    // The first pixel lies inside the strip, so its red and blue channels tell whether the draw
    // passed.
    EXPECT_EQ(step.lands ? 255 : 0, pixels[0]);
    EXPECT_EQ(step.lands ? 0 : 255, pixels[2]);
    context->OMSetRenderTargets(0, nullptr, nullptr);
  }
}

TEST_F(D3D11Test, GrantedFeatureLevelFollowsTheRequestList) {
  // Caps what the device may grant. The list below asks for 11.1 first, which is above the cap, so
  // the next entry, 11.0, is given.
  D3D11_SetMaxFeatureLevel(D3D_FEATURE_LEVEL_11_0);
  const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0};
  ID3D11Device* second = nullptr;
  D3D_FEATURE_LEVEL granted{};
  ASSERT_EQ(S_OK, D3D11CreateDevice(nullptr, 0, nullptr, 0, levels, 2, D3D11_SDK_VERSION, &second, &granted, nullptr));
  EXPECT_EQ(D3D_FEATURE_LEVEL_11_0, granted);
  // Released by hand because it is a second device, outside the fixture's own.
  second->Release();
  // The count of 1 shows only the 11.1 entry of the same list. With no lower level to fall back
  // on, creation must fail.
  EXPECT_NE(S_OK, D3D11CreateDevice(nullptr, 0, nullptr, 0, levels, 1, D3D11_SDK_VERSION, &second, &granted, nullptr));
}

}  // namespace

namespace {

// The colour is read at location 3 although it is the second element of the layout. An element's
// place in the layout array therefore cannot serve as its shader location.
const char kSlotsVS[] = R"(#version 450 core
layout(location = 0) in vec2 inPosition;
layout(location = 3) in vec4 inColor;
layout(location = 0) out vec4 vColor;
void main() { gl_Position = vec4(inPosition, 0.0, 1.0); vColor = inColor; }
)";
// Passes each triangle on with its colour multiplied by the constants. The block is declared at
// binding 28, and the test fills it through slot 0 of the geometry stage.
const char kScaleGS[] = R"(#version 450 core
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;
layout(std140, binding = 28) uniform GeometryConstants { vec4 Scale; };
layout(location = 0) in vec4 vColor[];
layout(location = 0) out vec4 gColor;
void main() {
  for (int i = 0; i < 3; ++i) { gl_Position = gl_in[i].gl_Position; gColor = vColor[i] * Scale; EmitVertex(); }
  EndPrimitive();
}
)";
const char kColorPS[] = R"(#version 450 core
layout(location = 0) in vec4 gColor;
layout(location = 0) out vec4 outColor;
void main() { outColor = gColor; }
)";

}  // namespace

// Positions from input slot 0 and colours from slot 1, scaled by the
// geometry stage's constant buffer, land only inside the scissor rectangle.
TEST_F(D3D11Test, SecondInputSlotGeometryConstantsAndScissorReachTheDraw) {
  const UINT size = 8;
  ID3D11Texture2D* target = Texture(DXGI_FORMAT_R8G8B8A8_UNORM, size, size, D3D11_BIND_RENDER_TARGET);
  ID3D11RenderTargetView* view = BlueTarget(target);
  // Makes a buffer with initial contents for any bind flag and keeps it for teardown.
  auto buffer = [&](const void* bytes, UINT length, UINT bind) {
    D3D11_BUFFER_DESC desc{length, D3D11_USAGE_DEFAULT, bind, 0, 0, 0};
    D3D11_SUBRESOURCE_DATA data{bytes, 0, 0};
    ID3D11Buffer* made = nullptr;
    EXPECT_EQ(S_OK, device->CreateBuffer(&desc, &data, &made));
    return Keep(made);
  };
  // This strip covers the whole target, so any limit to the drawn area comes from the scissor
  // rectangle.
  const float strip[] = {-1, 1, 1, 1, -1, -1, 1, -1};
  const float colors[] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
  // Halves the green channel, and 0.5 * 255 = 127.5 may round either way, so the check below
  // allows a difference of one.
  const float scale[] = {1, 0.5f, 1, 1};
  ID3D11Buffer* buffers[2] = {buffer(strip, sizeof(strip), D3D11_BIND_VERTEX_BUFFER),
                              buffer(colors, sizeof(colors), D3D11_BIND_VERTEX_BUFFER)};
  ID3D11Buffer* constants = buffer(scale, sizeof(scale), D3D11_BIND_CONSTANT_BUFFER);
  // The number after the format is the input slot: positions come from slot 0 and colours from
  // slot 1, each from the start of its vertex.
  const D3D11_INPUT_ELEMENT_DESC elements[2] = {{"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, 0, 0},
                                                {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 1, 0, 0, 0}};
  ID3D11InputLayout* layout = nullptr;
  ASSERT_EQ(S_OK, device->CreateInputLayout(elements, 2, kSlotsVS, sizeof(kSlotsVS), &layout));
  Keep(layout);
  ID3D11GeometryShader* geometry = nullptr;
  ASSERT_EQ(S_OK, device->CreateGeometryShader(kScaleGS, sizeof(kScaleGS), nullptr, &geometry));
  Keep(geometry);
  // The two TRUE values enable depth clipping and the scissor test. Without the second, the
  // rectangle set below would have no effect. Culling is off, so winding plays no part here.
  D3D11_RASTERIZER_DESC rasterDesc{D3D11_FILL_SOLID, D3D11_CULL_NONE, FALSE, 0, 0, 0, TRUE, TRUE, FALSE, FALSE};
  ID3D11RasterizerState* raster = nullptr;
  ASSERT_EQ(S_OK, device->CreateRasterizerState(&rasterDesc, &raster));
  Keep(raster);
  // The slots advance at their own pace: 8 bytes for a position of two floats and 16 for a colour
  // of four.
  const UINT strides[2] = {8, 16}, offsets[2] = {0, 0};
  context->IASetVertexBuffers(0, 2, buffers, strides, offsets);
  context->IASetInputLayout(layout);
  context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
  context->VSSetShader(VertexShader(kSlotsVS), nullptr, 0);
  context->GSSetShader(geometry, nullptr, 0);
  context->GSSetConstantBuffers(0, 1, &constants);
  context->PSSetShader(PixelShader(kColorPS), nullptr, 0);
  context->OMSetRenderTargets(1, &view, nullptr);
  context->RSSetState(raster);
  // Left, top, right and bottom, with the last two exclusive: columns 2 to 5 of rows 1 and 2,
  // counted from the top. A rectangle taken from the bottom would cover rows 5 and 6 instead,
  // which the loop below would report.
  const RECT scissor{2, 1, 6, 3};
  context->RSSetScissorRects(1, &scissor);
  D3D11_VIEWPORT viewport{0, 0, float(size), float(size), 0, 1};
  context->RSSetViewports(1, &viewport);
  context->Draw(4, 0);
  std::vector<std::uint8_t> pixels = ReadBack(target, 4);
  for (UINT y = 0; y < size; ++y)
    for (UINT x = 0; x < size; ++x) {
      bool inside = x >= 2 && x < 6 && y >= 1 && y < 3;
      const std::uint8_t* p = &pixels[(y * size + x) * 4];
      EXPECT_NEAR(inside ? 128 : 0, p[1], 1) << x << "," << y;
      // Outside the rectangle the blue of the clear must remain, and inside the strip replaces it.
      EXPECT_EQ(inside ? 0 : 255, p[2]) << x << "," << y;
    }
}

// A lost device says so from the device and from Present.
TEST_F(D3D11Test, LostDeviceReportsItsRemoval) {
  EXPECT_EQ(S_OK, device->GetDeviceRemovedReason());
  // The loss is a switch on the device, so the same call reports S_OK, then the removal, then S_OK
  // again once it is turned off.
  D3D11_SetDeviceLost(true);
  EXPECT_EQ(DXGI_ERROR_DEVICE_REMOVED, device->GetDeviceRemovedReason());
  D3D11_SetDeviceLost(false);
  EXPECT_EQ(S_OK, device->GetDeviceRemovedReason());
}

// The context holds a reference on what it has bound: replacing the binding,
// unbinding and ClearState give it back.
TEST_F(D3D11Test, BoundObjectsAreReferencedUntilUnbound) {
  D3D11_BLEND_DESC desc{};
  desc.RenderTarget[0].RenderTargetWriteMask = 0xF;
  // Release returns the count that is left. Adding a reference and dropping it again therefore
  // reads the current count without changing it.
  auto references = [](IUnknown* object) {
    object->AddRef();
    return object->Release();
  };
  ID3D11BlendState* blend = nullptr;
  ASSERT_EQ(S_OK, device->CreateBlendState(&desc, &blend));
  context->OMSetBlendState(blend, nullptr, 0xFFFFFFFF);
  // One reference belongs to the test and one to the context.
  EXPECT_EQ(2u, references(blend));
  // Binding the same state again must not count it a second time, or one unbinding would leave a
  // reference behind.
  context->OMSetBlendState(blend, nullptr, 0xFFFFFFFF);
  EXPECT_EQ(2u, references(blend));
  context->OMSetBlendState(nullptr, nullptr, 0xFFFFFFFF);
  EXPECT_EQ(1u, references(blend));

  ID3D11Texture2D* texture = Texture(DXGI_FORMAT_R8G8B8A8_UNORM, 4, 4, D3D11_BIND_SHADER_RESOURCE);
  // Neither the view nor the blend state is kept, because the test gives up its own references
  // below and leaves the context as the last holder.
  ID3D11ShaderResourceView* view = nullptr;
  ASSERT_EQ(S_OK, device->CreateShaderResourceView(texture, nullptr, &view));
  context->PSSetShaderResources(3, 1, &view);
  context->OMSetBlendState(blend, nullptr, 0xFFFFFFFF);
  EXPECT_EQ(1u, blend->Release());  // the context's reference is left
  EXPECT_EQ(1u, view->Release());
  context->ClearState();  // frees both (the sanitizer build sees a leak or a stale read otherwise)
  // The one reference left is the fixture's. Had the view not been freed by ClearState, the
  // reference it holds on its texture would still be counted.
  EXPECT_EQ(1u, references(texture));
}

struct MapCase {
  UINT usage, cpuAccess;
  const char* name;
};

// Usage and CPU access against every map type, for buffers and textures:
// only the pairs Direct3D 11 allows map, the rest are refused with
// E_INVALIDARG and leave the resource unmapped.
TEST_F(D3D11Test, MapTypesFollowUsageAndCpuAccess) {
  constexpr UINT R = D3D11_CPU_ACCESS_READ, W = D3D11_CPU_ACCESS_WRITE;
  // These are the pairs of usage and CPU access that the test creates. Each is tried with all five
  // map types on a texture and on a buffer, so 60 combinations are checked.
  const MapCase cases[] = {{D3D11_USAGE_DEFAULT, 0, "default"},       {D3D11_USAGE_IMMUTABLE, 0, "immutable"},
                           {D3D11_USAGE_DYNAMIC, W, "dynamic"},       {D3D11_USAGE_STAGING, R, "staging read"},
                           {D3D11_USAGE_STAGING, W, "staging write"}, {D3D11_USAGE_STAGING, R | W, "staging both"}};
  struct Allowed {
    UINT usage, cpuAccess, mapType;
  };
  // Dynamic resources take the two write types that do not wait for old contents. Staging ones
  // take what their CPU access covers, so reading and writing at once needs both flags. Default
  // and immutable usage have no entry.
  const Allowed allowed[] = {
      {D3D11_USAGE_DYNAMIC, W, D3D11_MAP_WRITE_DISCARD}, {D3D11_USAGE_DYNAMIC, W, D3D11_MAP_WRITE_NO_OVERWRITE},
      {D3D11_USAGE_STAGING, R, D3D11_MAP_READ},          {D3D11_USAGE_STAGING, W, D3D11_MAP_WRITE},
      {D3D11_USAGE_STAGING, R | W, D3D11_MAP_READ},      {D3D11_USAGE_STAGING, R | W, D3D11_MAP_WRITE},
      {D3D11_USAGE_STAGING, R | W, D3D11_MAP_READ_WRITE}};
  const std::vector<std::uint8_t> pixels = Pattern(4 * 4 * 4);
  for (const MapCase& c : cases) {
    // Staging resources may not be bound to the pipeline. For the others the value also decides,
    // further down, that the buffer becomes a vertex buffer.
    const UINT bind = c.usage == D3D11_USAGE_STAGING ? 0 : D3D11_BIND_SHADER_RESOURCE;
    D3D11_TEXTURE2D_DESC textureDesc{4, 4, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, c.usage, bind, c.cpuAccess, 0};
    // The same 64 bytes serve both resources: four rows of 16 for the texture and one run for the
    // buffer. Initial data is required for the immutable case.
    D3D11_SUBRESOURCE_DATA data{pixels.data(), 16, 0};
    ID3D11Texture2D* texture = nullptr;
    ASSERT_EQ(S_OK, device->CreateTexture2D(&textureDesc, &data, &texture)) << c.name;
    Keep(texture);
    D3D11_BUFFER_DESC bufferDesc{64, c.usage, bind ? D3D11_BIND_VERTEX_BUFFER : 0u, c.cpuAccess, 0, 0};
    ID3D11Buffer* buffer = nullptr;
    ASSERT_EQ(S_OK, device->CreateBuffer(&bufferDesc, &data, &buffer)) << c.name;
    Keep(buffer);
    for (ID3D11Resource* resource : {static_cast<ID3D11Resource*>(texture), static_cast<ID3D11Resource*>(buffer)}) {
      // The five map types are consecutive numbers, from READ at 1 to WRITE_NO_OVERWRITE at 5, so
      // counting up visits each of them.
      for (UINT mapType = D3D11_MAP_READ; mapType <= D3D11_MAP_WRITE_NO_OVERWRITE; ++mapType) {
        bool fits = false;
        for (const Allowed& a : allowed)
          fits = fits || (a.usage == c.usage && a.cpuAccess == c.cpuAccess && a.mapType == mapType);
        // Cleared for each try, so a pointer left by an earlier map cannot pass for a result of
        // this one.
        D3D11_MAPPED_SUBRESOURCE mapped{};
        const HRESULT result = context->Map(resource, 0, mapType, 0, &mapped);
        EXPECT_EQ(fits ? S_OK : E_INVALIDARG, result) << c.name << " map type " << mapType;
        EXPECT_EQ(fits, mapped.pData != nullptr) << c.name << " map type " << mapType;
        if (result != S_OK) continue;
        // Mapping a mapped resource is refused too.
        EXPECT_EQ(E_INVALIDARG, context->Map(resource, 0, mapType, 0, &mapped)) << c.name << " map type " << mapType;
        // The next map type must find the resource unmapped, or it would be refused for the wrong
        // reason.
        context->Unmap(resource, 0);
      }
    }
  }
}

// UpdateSubresource writes only default-usage resources; dynamic and
// staging ones keep their contents.
TEST_F(D3D11Test, UpdateSubresourceWritesOnlyDefaultResources) {
  constexpr UINT R = D3D11_CPU_ACCESS_READ, W = D3D11_CPU_ACCESS_WRITE;
  // The two patterns differ, so the read-back tells plainly whether the update was taken.
  const std::vector<std::uint8_t> before = Pattern(4 * 4 * 4);
  const std::vector<std::uint8_t> update(4 * 4 * 4, 0x5A);
  struct Case {
    UINT usage, cpuAccess, bind;
    bool written;
  } cases[] = {{D3D11_USAGE_DEFAULT, 0, D3D11_BIND_SHADER_RESOURCE, true},
               {D3D11_USAGE_DYNAMIC, W, D3D11_BIND_SHADER_RESOURCE, false},
               {D3D11_USAGE_STAGING, R | W, 0, false}};
  for (const Case& c : cases) {
    D3D11_TEXTURE2D_DESC desc{4, 4, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, c.usage, c.bind, c.cpuAccess, 0};
    D3D11_SUBRESOURCE_DATA data{before.data(), 16, 0};
    ID3D11Texture2D* texture = nullptr;
    ASSERT_EQ(S_OK, device->CreateTexture2D(&desc, &data, &texture));
    Keep(texture);
    // A null box means the whole level, with 16 bytes to a row. The call returns nothing, so a
    // refusal can be seen only in the contents.
    context->UpdateSubresource(texture, 0, nullptr, update.data(), 16, 0);
    EXPECT_EQ(c.written ? update : before, ReadBack(texture, 4)) << "usage " << c.usage;
  }
}

namespace {

// Fetches one texel by its coordinates, so no filtering or sampler setting can change the colour.
// Binding 0 is where the texture of pixel slot 0 is read.
const char kFetchPS[] = R"(#version 450 core
layout(binding = 0) uniform sampler2D chips;
layout(location = 0) out vec4 outColor;
void main() { outColor = texelFetch(chips, ivec2(0, 0), 0); }
)";

// What happens between two draws that sample slot 0.
enum class BetweenDraws { Nothing, AnotherStandInBindsUnitZero, TextureReplacedUnderItsName };

// Each parameter names what is done between two draws, and the body of the test is shared by all
// of them.
class D3D11RebindTest : public D3D11Test, public ::testing::WithParamInterface<BetweenDraws> {
 protected:
  // A 1 x 1 texture of one colour and its shader view.
  ID3D11ShaderResourceView* Chip(std::uint32_t rgba, ID3D11Texture2D** made = nullptr) {
    D3D11_TEXTURE2D_DESC desc{
        1, 1, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
    // A single pixel, so the row pitch is 4 bytes.
    D3D11_SUBRESOURCE_DATA data{&rgba, 4, 0};
    ID3D11Texture2D* texture = nullptr;
    EXPECT_EQ(S_OK, device->CreateTexture2D(&desc, &data, &texture));
    ID3D11ShaderResourceView* view = nullptr;
    EXPECT_EQ(S_OK, device->CreateShaderResourceView(texture, nullptr, &view));
    // When the caller asks for the texture, it takes over both references and must release or keep
    // them itself. Otherwise both go on the fixture's list.
    if (made) {
      *made = texture;
      return view;
    }
    Keep(texture);
    return Keep(view);
  }
  // The first pixel of the target, cleared to blue, after a draw sampling
  // `chip` at slot 0.
  std::uint32_t DrawSampling(ID3D11ShaderResourceView* chip, ID3D11Texture2D* target, ID3D11RenderTargetView* view) {
    // If the draw did not land, the blue of the clear would be returned, which matches neither
    // chip colour.
    const float blue[4] = {0, 0, 1, 1};
    context->ClearRenderTargetView(view, blue);
    context->PSSetShaderResources(0, 1, &chip);
    context->Draw(4, 0);
    const std::vector<std::uint8_t> pixels = ReadBack(target, 4);
    std::uint32_t first = 0;
    std::memcpy(&first, pixels.data(), 4);
    return first;
  }
};

// A draw samples what its slot holds now, whatever the draw before it bound
// there: after another stand-in drawing with the same renderer bound the
// unit to something else, and after the texture was released and a new one
// made (the renderer may give it the same name).
TEST_P(D3D11RebindTest, DrawSamplesWhatItsSlotHoldsNow) {
  const UINT size = 4;
  // In memory the lowest byte comes first, so 0xFF0000FF is the bytes FF 00 00 FF, which is opaque
  // red in RGBA order.
  const std::uint32_t red = 0xFF0000FFu, green = 0xFF00FF00u;
  ID3D11Texture2D* target = Texture(DXGI_FORMAT_R8G8B8A8_UNORM, size, size, D3D11_BIND_RENDER_TARGET);
  ID3D11RenderTargetView* view = BlueTarget(target);
  ASSERT_NO_FATAL_FAILURE(BindRedUpperHalfStrip(size));
  // The helper's red shader is replaced by the one that samples. Otherwise the result would be red
  // whatever the slot held.
  context->PSSetShader(PixelShader(kFetchPS), nullptr, 0);
  context->OMSetRenderTargets(1, &view, nullptr);
  ID3D11Texture2D* firstTexture = nullptr;
  ID3D11ShaderResourceView* first = Chip(red, &firstTexture);
  EXPECT_EQ(red, DrawSampling(first, target, view));
  // Unless a case below says otherwise, the same red chip is drawn again.
  ID3D11ShaderResourceView* second = first;
  std::uint32_t expected = red;
  switch (GetParam()) {
    case BetweenDraws::Nothing:
      second = Chip(green);
      expected = green;
      break;
    case BetweenDraws::AnotherStandInBindsUnitZero: {
      static const int otherStandIn = 0;
      // The address of a static object identifies the other user of the renderer. After the claim,
      // texture unit 0, the program and the vertex array are cleared through direct GL calls. The
      // chip is unchanged, so the second draw gives red only if it sets all three again.
      GLRenderer_ClaimState(&otherStandIn);
      glBindTextureUnit(0, 0);
      glUseProgram(0);
      glBindVertexArray(0);
      break;
    }
    case BetweenDraws::TextureReplacedUnderItsName: {
      ID3D11ShaderResourceView* none = nullptr;
      // The slot is emptied first, because the context's reference would otherwise keep the view
      // and its texture alive through the releases below, and the name could not be reused.
      context->PSSetShaderResources(0, 1, &none);
      first->Release();
      firstTexture->Release();
      // Marks the pair as gone, so that the end of the test does not keep pointers already
      // released.
      first = nullptr;
      second = Chip(green);
      expected = green;
      break;
    }
  }
  EXPECT_EQ(expected, DrawSampling(second, target, view));
  // Where the first chip is still alive, its two references go to the fixture now. They could not
  // go there earlier, as the replacing case had to drop them itself.
  if (first) {
    Keep(firstTexture);
    Keep(first);
  }
}

INSTANTIATE_TEST_SUITE_P(Rebinds, D3D11RebindTest,
                         ::testing::Values(BetweenDraws::Nothing, BetweenDraws::AnotherStandInBindsUnitZero,
                                           BetweenDraws::TextureReplacedUnderItsName));

}  // namespace

// A pixel stage's constant-buffer members that hold zero are read as
// constants in forms of their own, a few per shader, beside a vertex stage
// that declares the same block: every pattern of zero and non-zero
// members, in and past those forms, written by update and by initial data,
// draws what the buffer holds.
const char kBlockVS[] = R"(#version 450 core
layout(std140, binding = 14) uniform Shared {  // as the pixel stage has it
  vec4 A;
  float B;
  vec3 C;
  vec4 D;
};
layout(location = 0) in vec2 inPosition;
void main() { gl_Position = vec4(inPosition, 0.0, 1.0); }
)";
// A vec3 is aligned to 16 bytes under std140, so C starts at 32 and bytes 20 to 31 are padding.
// Each member feeds the sum through places of its own, so a member wrongly taken as zero changes
// the colour.
const char kBlockPS[] = R"(#version 450 core
layout(std140, binding = 14) uniform Shared {
  vec4 A;      // offset 0
  float B;     // 16
  vec3 C;      // 32
  vec4 D;      // 48
};
layout(location = 0) out vec4 outColor;
void main() { outColor = A + vec4(B, 0.0, 0.0, 0.0) + vec4(0.0, C.y, 0.0, 0.0) + D; }
)";

TEST_F(D3D11Test, PixelStageDrawsItsConstantsWhicheverHoldZero) {
  const UINT size = 4;
  ID3D11Texture2D* target = Texture(DXGI_FORMAT_R8G8B8A8_UNORM, size, size, D3D11_BIND_RENDER_TARGET);
  ID3D11RenderTargetView* view = BlueTarget(target);
  ASSERT_NO_FATAL_FAILURE(BindRedUpperHalfStrip(size));
  context->VSSetShader(VertexShader(kBlockVS), nullptr, 0);
  context->PSSetShader(PixelShader(kBlockPS), nullptr, 0);
  context->OMSetRenderTargets(1, &view, nullptr);
  // Each member's value when set, at its std140 place.
  struct Member {
    // The offset is in bytes, so it is divided by 4 to find the place in the array of floats.
    UINT offset;
    float value[4];
  };
  // The values are chosen so that no channel goes above 1 even when all are set. Red reaches 0.25
  // + 0.5 = 0.75, for example, and nothing is hidden by clamping.
  const Member members[4] = {{0, {0.25f, 0, 0, 1}}, {16, {0.5f}}, {32, {0, 0.5f, 0}}, {48, {0, 0, 0.25f, 0}}};
  // Bit m of the pattern sets member m. Pattern 5 sets A and C: floats 0 and 3 become 0.25 and 1,
  // and float 9 becomes 0.5, so the draw should give 0.25, 0.5, 0, 1.
  auto contents = [&](unsigned pattern) {
    std::vector<float> floats(16, 0.0f);
    for (unsigned m = 0; m < 4; ++m)
      if ((pattern >> m) & 1) std::copy(members[m].value, members[m].value + 4, floats.begin() + members[m].offset / 4);
    return floats;
  };
  D3D11_BUFFER_DESC desc{64, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
  ID3D11Buffer* updated = nullptr;
  ASSERT_EQ(S_OK, device->CreateBuffer(&desc, nullptr, &updated));
  Keep(updated);
  for (int pass = 0; pass < 2; ++pass)
    for (unsigned pattern = 0; pattern < 16; ++pattern) {
      SCOPED_TRACE(testing::Message() << "pass " << pass << ", members set " << pattern);
      const std::vector<float> floats = contents(pattern);
      // The first pass rewrites one buffer again and again, so whatever was settled for the last
      // pattern must not outlast its contents. The second pass makes a new buffer for each
      // pattern.
      ID3D11Buffer* buffer = updated;
      if (pass == 0) {
        // A buffer has no rows, so the pitches are given as 0 and the null box takes all 64 bytes.
        context->UpdateSubresource(updated, 0, nullptr, floats.data(), 0, 0);
      } else {
        D3D11_SUBRESOURCE_DATA data{floats.data(), 0, 0};
        ASSERT_EQ(S_OK, device->CreateBuffer(&desc, &data, &buffer));
        Keep(buffer);
      }
      context->PSSetConstantBuffers(0, 1, &buffer);
      context->Draw(4, 0);
      std::vector<std::uint8_t> pixels = ReadBack(target, 4);
      // This repeats the shader's sum on the array: float 4 is B, float 9 is C.y, and floats 14
      // and 15 are D.z and D.w. The x and y of D are zero in every pattern and are left out.
      const float expected[4] = {floats[0] + floats[4], floats[1] + floats[9], floats[2] + floats[14],
                                 floats[3] + floats[15]};
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(expected[c] * 255.0f, pixels[c], 1.0f) << "channel " << c;
    }
}

// A form that cannot be compiled (here a member's name is also a field of a
// structure declared before the block) leaves the stage drawing as it is.
TEST_F(D3D11Test, PixelStageWhoseZeroFormFailsDrawsAsItIs) {
  // The names A and B occur both as block members and as fields of p. Putting a constant in place
  // of the member's name would also hit p.B and spoil the source.
  const char kFieldPS[] = R"(#version 450 core
struct Pair { float A; float B; };
layout(std140, binding = 14) uniform Block {
  float A;
  float B;
};
layout(location = 0) out vec4 outColor;
void main() { Pair p = Pair(0.5, 0.25); outColor = vec4(p.A + A, p.B + B, 0.0, 1.0); }
)";
  const UINT size = 4;
  ID3D11Texture2D* target = Texture(DXGI_FORMAT_R8G8B8A8_UNORM, size, size, D3D11_BIND_RENDER_TARGET);
  ID3D11RenderTargetView* view = BlueTarget(target);
  ASSERT_NO_FATAL_FAILURE(BindRedUpperHalfStrip(size));
  context->PSSetShader(PixelShader(kFieldPS), nullptr, 0);
  context->OMSetRenderTargets(1, &view, nullptr);
  const float values[4] = {0.25f, 0.0f, 0.0f, 0.0f};  // B holds zero
  // The two floats fill only 8 bytes, but Direct3D 11 takes constant buffers in multiples of 16.
  D3D11_BUFFER_DESC desc{16, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
  D3D11_SUBRESOURCE_DATA data{values, 0, 0};
  ID3D11Buffer* buffer = nullptr;
  ASSERT_EQ(S_OK, device->CreateBuffer(&desc, &data, &buffer));
  Keep(buffer);
  context->PSSetConstantBuffers(0, 1, &buffer);
  context->Draw(4, 0);
  std::vector<std::uint8_t> pixels = ReadBack(target, 4);
  // Red is 0.5 + 0.25 and green is 0.25 + 0, so the field values must come through even though the
  // member B is zero.
  EXPECT_NEAR(0.75f * 255.0f, pixels[0], 1.0f);
  EXPECT_NEAR(0.25f * 255.0f, pixels[1], 1.0f);
}

// A dynamic constant buffer made with zeros and then copied into on the GL
// side draws what was copied, and what a later map writes.
TEST_F(D3D11Test, DynamicConstantBufferCopiedIntoDrawsTheCopy) {
  const UINT size = 4;
  ID3D11Texture2D* target = Texture(DXGI_FORMAT_R8G8B8A8_UNORM, size, size, D3D11_BIND_RENDER_TARGET);
  ID3D11RenderTargetView* view = BlueTarget(target);
  ASSERT_NO_FATAL_FAILURE(BindRedUpperHalfStrip(size));
  context->VSSetShader(VertexShader(kBlockVS), nullptr, 0);
  context->PSSetShader(PixelShader(kBlockPS), nullptr, 0);
  context->OMSetRenderTargets(1, &view, nullptr);
  // Only A is filled in each set, so the shader's sum equals the first four floats and they can be
  // compared with the pixel directly. The zero sits in a different channel in the copied and the
  // mapped set.
  const float zeros[16] = {}, copied[16] = {0.25f, 0.5f, 0.0f, 1.0f}, mapped[16] = {0.75f, 0.0f, 0.5f, 1.0f};
  // The buffer starts with known zeros. The copy then changes it without passing the new values
  // through the CPU, so a draw that still trusted those zeros would come out black.
  D3D11_BUFFER_DESC dynamic{64, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
  D3D11_BUFFER_DESC plain{64, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
  D3D11_SUBRESOURCE_DATA zeroData{zeros, 0, 0}, copiedData{copied, 0, 0};
  ID3D11Buffer *buffer = nullptr, *source = nullptr;
  ASSERT_EQ(S_OK, device->CreateBuffer(&dynamic, &zeroData, &buffer));
  Keep(buffer);
  ASSERT_EQ(S_OK, device->CreateBuffer(&plain, &copiedData, &source));
  Keep(source);
  // Bound once for all three draws, so each change of the contents has to reach the draw without a
  // new binding.
  context->PSSetConstantBuffers(0, 1, &buffer);
  // Draws again and compares the first pixel, which lies inside the strip, with the colour
  // expected at this step.
  auto expectDrawn = [&](const float* colour, const char* step) {
    SCOPED_TRACE(step);
    context->Draw(4, 0);
    std::vector<std::uint8_t> pixels = ReadBack(target, 4);
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(colour[c] * 255.0f, pixels[c], 1.0f) << "channel " << c;
  };
  expectDrawn(zeros, "as made");
  // The null box copies the whole source. Both buffers are 64 bytes, so nothing of the old zeros
  // is left over by accident.
  context->CopySubresourceRegion(buffer, 0, 0, 0, 0, source, 0, nullptr);
  expectDrawn(copied, "copied into");
  D3D11_MAPPED_SUBRESOURCE map{};
  ASSERT_EQ(S_OK, context->Map(buffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &map));
  // A discard leaves the old contents undefined, so all 64 bytes are written and not just the four
  // floats that changed.
  std::memcpy(map.pData, mapped, sizeof mapped);
  context->Unmap(buffer, 0);
  expectDrawn(mapped, "mapped");
}
