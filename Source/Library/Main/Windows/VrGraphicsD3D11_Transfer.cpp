// The simple transfer between textures, its private states, the read-back
// of a texture level through a staging copy, and of one draw-target pixel.
#include <cfloat>
#include <cstring>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"

namespace ViRer {

namespace {

// Copies rectangles between textures by drawing a four-vertex quad, and reads texture data back to
// the CPU. The transfer needs the states from Graphics_D3D11_TransferStates_Create; it sets them
// straight on the device context, past the cache in GD3D11.State, then writes that cache back so
// that normal drawing can go on. Read-back copies one level into a staging texture and wraps the
// mapped memory as a base image, which is usable until the caller unmaps it. The vertex and memory
// buffers kept in GD3D11 grow on demand and are reused.
constexpr const char* kSourceFile = "..\\..\\..\\..\\..\\Source\\Library\\Main\\Windows\\VrGraphicsD3D11";

// The same factors serve colour and alpha. ONE and ZERO replace the destination, while the alpha
// pair mixes alpha too: 0.5 over 1.0 gives 0.5 * 0.5 + 1.0 * 0.5 = 0.75.
D3D11_BLEND_DESC TargetsBlend(int source, int destination) {
  D3D11_BLEND_DESC desc{};
  for (D3D11_RENDER_TARGET_BLEND_DESC& target : desc.RenderTarget)
    target = {TRUE, source, destination, D3D11_BLEND_OP_ADD, source, destination, D3D11_BLEND_OP_ADD, 0xF};
  return desc;
}

D3D11_SAMPLER_DESC TransferSampler(int filter, int address) {
  return {filter, address, address, address, 0.0f, 16, D3D11_COMPARISON_ALWAYS, {0, 0, 0, 0}, -FLT_MAX, FLT_MAX};
}

// Keeps an object that already exists, so a repeated call does not leak it. After a failure the
// pointer is null again and a later call can retry.
template <class Object, class Desc, class Create>
bool CreateOnce(Object*& object, const Desc& desc, Create create, const char16_t* failure) {
  if (object) return true;
  if (create(&desc, &object) == S_OK) return true;
  object = nullptr;
  WriteLogUTF16LE(failure);
  return false;
}

// Pixels to clip space: at width 640, x of 0, 160 and 640 gives -1, -0.5 and 1.
float ClipX(float x, float width) { return x / width * 2.0f - 1.0f; }
// Clip space points up while pixel rows run down, hence the sign: at height 480, y of 120 gives
// 0.5 and 480 gives -1.
float ClipY(float y, float height) { return -(y / height * 2.0f - 1.0f); }

struct TextureSize {
  float width, height;
};
TextureSize SizeOf(ID3D11Texture2D* texture) {
  D3D11_TEXTURE2D_DESC desc{};
  D3D11Texture2D_GetDesc(texture, &desc);
  return {float(desc.Width), float(desc.Height)};
}

RECT WholeRect(const TextureSize& size) { return RECT{0, 0, LONG(size.width), LONG(size.height)}; }

// Puts the cached state back on the device after the transfer set its own.
void RestoreCachedState(bool second, bool third) {
  const D3D11_STATE_CACHE& cache = GD3D11.State;
  UINT stride = cache.VertexStride, offset = 0;
  ID3D11Buffer* buffer = cache.VertexBuffer;
  D3D11Ctx_IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
  D3D11Ctx_VSSetShader(cache.VertexShader);
  D3D11Ctx_PSSetShader(cache.PixelShader);
  D3D11Ctx_IASetInputLayout(cache.InputLayout);
  D3D11Ctx_IASetPrimitiveTopology(cache.Topology);
  D3D11Ctx_OMSetBlendState(cache.Blend, cache.BlendFactor, 0xFFFFFFFF);
  D3D11Ctx_OMSetDepthStencilState(cache.DepthStencil, 0);
  D3D11Ctx_RSSetState(cache.Rasterizer);
  // Must match the slot count in Graphics_D3D11_TransferRect: a third texture means three slots,
  // even without a second.
  int samplers = third ? 3 : second ? 2 : 1;
  D3D11Ctx_PSSetSamplers(0, UINT(samplers), cache.Samplers);
  // Targets go back before shader resources. Direct3D 11 does not bind a texture for reading while
  // it is an output, so with the transfer's target still set, a cached resource on that same
  // texture would end up null.
  Graphics_D3D11_State_ApplyRenderTargets();
  D3D11Ctx_RSSetViewports(1, &cache.Viewport);
  D3D11Ctx_PSSetShaderResources(0, UINT(samplers), cache.PSResources);
}

}  // namespace

int Graphics_D3D11_TransferStates_Create() {
  WriteLogUTF16LE(u"画像の単純転送処理の初期化... ");
  auto blend = [](const D3D11_BLEND_DESC* d, ID3D11BlendState** o) { return D3D11Dev_CreateBlendState(d, o); };
  auto sampler = [](const D3D11_SAMPLER_DESC* d, ID3D11SamplerState** o) { return D3D11Dev_CreateSamplerState(d, o); };
  auto raster = [](const D3D11_RASTERIZER_DESC* d, ID3D11RasterizerState** o) {
    return D3D11Dev_CreateRasterizerState(d, o);
  };
  auto depth = [](const D3D11_DEPTH_STENCIL_DESC* d, ID3D11DepthStencilState** o) {
    return D3D11Dev_CreateDepthStencilState(d, o);
  };
  if (!GD3D11.TransferCopyBlend) {
    if (!CreateOnce(GD3D11.TransferCopyBlend, TargetsBlend(D3D11_BLEND_ONE, D3D11_BLEND_ZERO), blend,
                    u"単純転送用の ID3D11BlendState の作成に失敗しました\n") ||
        !CreateOnce(GD3D11.TransferAlphaBlend, TargetsBlend(D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA), blend,
                    u"単純アルファブレンド転送用の ID3D11BlendState の作成に失敗しました\n"))
      return -1;
  }
  // Back faces are culled and clockwise is front, so the quad's corners must come as top left, top
  // right, bottom left, bottom right. Scissoring is off, so a scissor rectangle set elsewhere does
  // not cut the transfer.
  const D3D11_RASTERIZER_DESC rasterizer{
      D3D11_FILL_SOLID, D3D11_CULL_BACK, FALSE, 0, 0.0f, 0.0f, TRUE, FALSE, FALSE, FALSE};
  const D3D11_DEPTH_STENCIL_DESC depthStencil{FALSE,        0,           D3D11_COMPARISON_ALWAYS, FALSE, 0xFF, 0xFF,
                                              {1, 1, 1, 8}, {1, 1, 1, 8}};
  if (!CreateOnce(GD3D11.TransferPointSampler, TransferSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, 3), sampler,
                  u"最近点サンプリング単純転送用の ID3D11SamplerState の作成に失敗しました\n") ||
      !CreateOnce(GD3D11.TransferLinearSampler, TransferSampler(D3D11_FILTER_MIN_MAG_MIP_LINEAR, 3), sampler,
                  u"バイリニア補間単純転送用の ID3D11SamplerState の作成に失敗しました\n") ||
      !CreateOnce(GD3D11.TransferPointWrapSampler, TransferSampler(D3D11_FILTER_MIN_MAG_MIP_POINT, 1), sampler,
                  u"最近点サンプリング及びWRAP単純転送用の ID3D11SamplerState の作成に失敗しました\n") ||
      !CreateOnce(GD3D11.TransferRasterizer, rasterizer, raster,
                  u"単純転送用の ID3D11RasterizerState の作成に失敗しました\n") ||
      !CreateOnce(GD3D11.TransferDepthStencil, depthStencil, depth,
                  u"単純転送用の ID3D11DepthStencilState の作成に失敗しました\n"))
    return -1;
  WriteLogUTF16LE(u"成功\n");
  return 0;
}

int Graphics_D3D11_TransferStates_Release() {
  auto release = [](auto*& object, auto releaser) {
    if (object) releaser(object);
    object = nullptr;
  };
  release(GD3D11.TransferPointSampler, D3D11SamplerState_Release);
  release(GD3D11.TransferLinearSampler, D3D11SamplerState_Release);
  release(GD3D11.TransferPointWrapSampler, D3D11SamplerState_Release);
  release(GD3D11.TransferRasterizer, D3D11RasterizerState_Release);
  release(GD3D11.TransferDepthStencil, D3D11DepthStencilState_Release);
  release(GD3D11.TransferCopyBlend, D3D11BlendState_Release);
  release(GD3D11.TransferAlphaBlend, D3D11BlendState_Release);
  return 0;
}

// Null rectangles mean the whole texture, and null shaders select the built-in ones. The texture
// arguments give sizes and tell which slots are in use, while the views are what gets bound, so
// each pair must belong together. Custom vertices take the place of all three rectangles.
int Graphics_D3D11_TransferRect(ID3D11Texture2D* sourceTexture, ID3D11ShaderResourceView* sourceView,
                                const RECT* sourceRect, ID3D11Texture2D* destinationTexture,
                                ID3D11RenderTargetView* destinationView, const RECT* destinationRect, int bilinear,
                                int alphaBlend, ID3D11VertexShader* vertexShader, ID3D11PixelShader* pixelShader,
                                ID3D11Texture2D* secondTexture, ID3D11ShaderResourceView* secondView,
                                const RECT* secondRect, const float* customVertices, ID3D11Texture2D* thirdTexture,
                                ID3D11ShaderResourceView* thirdView, BYTE thirdWrapSampler) {
  Graphics_Dispatch_FlushVertices(0);
  TextureSize source = SizeOf(sourceTexture), destination = SizeOf(destinationTexture);
  TextureSize second = secondTexture ? SizeOf(secondTexture) : TextureSize{1, 1};
  RECT from = sourceRect ? *sourceRect : WholeRect(source);
  RECT to = destinationRect ? *destinationRect : WholeRect(destination);
  RECT secondFrom = secondRect ? *secondRect : WholeRect(second);
  float vertices[4 * 18];
  int stride;
  if (!customVertices) {
    stride = 6;
    const LONG xs[4] = {to.left, to.right, to.left, to.right}, ys[4] = {to.top, to.top, to.bottom, to.bottom};
    const LONG us[4] = {from.left, from.right, from.left, from.right};
    const LONG vs[4] = {from.top, from.top, from.bottom, from.bottom};
    const LONG su[4] = {secondFrom.left, secondFrom.right, secondFrom.left, secondFrom.right};
    const LONG sv[4] = {secondFrom.top, secondFrom.top, secondFrom.bottom, secondFrom.bottom};
    for (int i = 0; i < 4; ++i) {
      float* v = vertices + i * stride;
      v[0] = ClipX(float(xs[i]), destination.width);
      v[1] = ClipY(float(ys[i]), destination.height);
      // Texture coordinates are fractions of the texture: 64 in a source 256 wide gives 0.25.
      v[2] = float(us[i]) / source.width;
      v[3] = float(vs[i]) / source.height;
      v[4] = secondTexture ? float(su[i]) / second.width : 0.0f;
      v[5] = secondTexture ? float(sv[i]) / second.height : 0.0f;
    }
  } else {
    stride = 18;
    for (int i = 0; i < 4; ++i) {
      // An input vertex is 21 floats long: two position floats are converted, the next three are
      // dropped, and the 16 from index 5 are copied unchanged, which makes 18.
      const float* in = customVertices + i * 21;
      float* v = vertices + i * stride;
      v[0] = ClipX(in[0], destination.width);
      v[1] = ClipY(in[1], destination.height);
      std::memcpy(v + 2, in + 5, 16 * sizeof(float));
    }
  }
  int bytes = 4 * stride * int(sizeof(float));
  if (Graphics_D3D11_CommonVertexBuffer_Setup(bytes) != 0) return 0;
  D3D11_MAPPED_SUBRESOURCE mapped{};
  // Discard hands back fresh memory, so earlier draws still waiting on the GPU keep their
  // vertices.
  if (D3D11Ctx_Map(GD3D11.CommonVertexBuffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped) != S_OK) return 0;
  std::memcpy(mapped.pData, vertices, size_t(bytes));
  D3D11Ctx_Unmap_ASync(GD3D11.CommonVertexBuffer, 0, 0);

  // The target changes before the sources are bound: if the source was the current target, binding
  // it for reading first would leave its slot null.
  D3D11Ctx_OMSetRenderTargets(1, &destinationView, nullptr);
  ID3D11ShaderResourceView* views[3] = {sourceView, secondView, thirdView};
  int slots = thirdTexture ? 3 : secondTexture ? 2 : 1;
  D3D11Ctx_PSSetShaderResources(0, UINT(slots), views);
  // ClipX and ClipY scale by the whole destination, so the viewport has to cover all of it; the
  // quad alone limits the area drawn.
  D3D11_VIEWPORT viewport{0, 0, destination.width, destination.height, 0.0f, 1.0f};
  D3D11Ctx_RSSetViewports(1, &viewport);
  ID3D11SamplerState* sampler = bilinear ? GD3D11.TransferLinearSampler : GD3D11.TransferPointSampler;
  ID3D11SamplerState* samplers[3] = {sampler, sampler, thirdWrapSampler ? GD3D11.TransferPointWrapSampler : sampler};
  D3D11Ctx_PSSetSamplers(0, UINT(slots), samplers);
  D3D11Ctx_RSSetState(GD3D11.TransferRasterizer);
  D3D11Ctx_OMSetDepthStencilState(GD3D11.TransferDepthStencil, 0);
  D3D11Ctx_OMSetBlendState(alphaBlend ? GD3D11.TransferAlphaBlend : GD3D11.TransferCopyBlend, GD3D11.State.BlendFactor,
                           0xFFFFFFFF);
  D3D11Ctx_IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
  // The layout depends on the vertex data alone, so a vertex shader passed in must accept the
  // 6-float or 18-float layout that goes with it.
  D3D11Ctx_IASetInputLayout(customVertices ? GD3D11.Transfer8InputLayout : GD3D11.TransferInputLayout);
  D3D11Ctx_PSSetShader(pixelShader ? pixelShader : GD3D11.TransferPixelShader);
  D3D11Ctx_VSSetShader(vertexShader     ? vertexShader
                       : customVertices ? GD3D11.Transfer8VertexShader
                                        : GD3D11.TransferVertexShader);
  UINT strideBytes = UINT(stride * sizeof(float)), offset = 0;
  D3D11Ctx_IASetVertexBuffers(0, 1, &GD3D11.CommonVertexBuffer, &strideBytes, &offset);
  D3D11Ctx_Draw(4, 0);
  ++g_GraphicsScreen.DrawCallCount;
  // Without this, later drawing would run with the transfer's state. The early returns above come
  // before the transfer's own state is set, so they need no restore.
  RestoreCachedState(secondTexture != nullptr, thirdTexture != nullptr);
  return 0;
}

// The buffer only grows: after a request for 288 bytes, one for 96 reuses it. Growth drops the old
// contents, and a failure leaves a null buffer of size 0, so the next call tries again.
int Graphics_D3D11_CommonVertexBuffer_Setup(int size) {
  if (GD3D11.CommonVertexBuffer && GD3D11.CommonVertexBufferSize >= size) return 0;
  Graphics_D3D11_CommonVertexBuffer_Release();
  D3D11_BUFFER_DESC desc{UINT(size), D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
  if (D3D11Dev_CreateBuffer(&desc, nullptr, &GD3D11.CommonVertexBuffer) != S_OK) {
    GD3D11.CommonVertexBuffer = nullptr;
    return -1;
  }
  GD3D11.CommonVertexBufferSize = size;
  return 0;
}

int Graphics_D3D11_CommonVertexBuffer_Release() {
  if (GD3D11.CommonVertexBuffer) D3D11Buffer_Release(GD3D11.CommonVertexBuffer);
  GD3D11.CommonVertexBuffer = nullptr;
  GD3D11.CommonVertexBufferSize = 0;
  return 0;
}

// On success the staging texture stays mapped and the image points into it, so the caller must
// finish with the pixels before it unmaps and releases, as Graphics_D3D11_ReadTextureLevel does.
// Pass a staging pointer that is already null, because an unknown format returns -1 before it is
// written.
int Graphics_D3D11_MapTextureForRead(ID3D11Texture2D* source, int arraySlice, int mipLevel, const RECT* rect,
                                     BASEIMAGE* image, ID3D11Texture2D** staging) {
  Graphics_Dispatch_FlushVertices(0);
  D3D11_TEXTURE2D_DESC desc{};
  D3D11Texture2D_GetDesc(source, &desc);
  const COLOR_FORMAT* format = Graphics_D3D11_GetColorFormatOfDXGIFormat(desc.Format);
  if (!format) return -1;
  int levelWidth = int(desc.Width), levelHeight = int(desc.Height);
  if (mipLevel > 0) ComputeMipLevelSize(levelWidth, levelHeight, mipLevel, &levelWidth, &levelHeight);
  RECT area = rect ? *rect : RECT{0, 0, levelWidth, levelHeight};
  *staging = nullptr;
  ID3D11Texture2D* resolve = nullptr;
  auto fail = [&](const char16_t* text) {
    WriteLogUTF16LE(text);
    if (*staging) D3D11Tex2D_Release(*staging);
    *staging = nullptr;
    if (resolve) D3D11Tex2D_Release(resolve);
    return -1;
  };
  if (area.left < 0 || area.top < 0 || area.right > levelWidth || area.bottom > levelHeight ||
      area.right <= area.left || area.bottom <= area.top)
    return -1;
  D3D11_TEXTURE2D_DESC level{UINT(levelWidth), UINT(levelHeight),   1, 1, desc.Format,
                             {1, 0},           D3D11_USAGE_DEFAULT, 0, 0, 0};
  // CopyResource needs textures of the same shape and a staging texture cannot be multisampled, so
  // such sources first go through a plain texture of one level.
  if (desc.SampleDesc.Count > 1 || desc.MipLevels > 1 || desc.ArraySize > 1) {
    if (D3D11Dev_CreateTexture2D_ASync(&level, nullptr, &resolve, 0) != S_OK) {
      resolve = nullptr;
      return fail(u"ダウンサンプリング用テクスチャの作成に失敗しました\n");
    }
    // Subresources are numbered slice by slice: slice 2, level 1 of a texture with 3 levels is 2 *
    // 3 + 1 = 7.
    UINT sub = UINT(arraySlice) * desc.MipLevels + UINT(mipLevel);
    if (desc.SampleDesc.Count > 1)
      D3D11Ctx_ResolveSubresource(resolve, 0, source, sub, desc.Format);
    else
      D3D11Ctx_CopySubresourceRegion(resolve, 0, 0, 0, 0, source, sub, nullptr);
  }
  // Staging textures allow no bind flags; level was built with none, so it can be reused.
  level.Usage = D3D11_USAGE_STAGING;
  level.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  if (D3D11Dev_CreateTexture2D_ASync(&level, nullptr, staging, 0) != S_OK) {
    *staging = nullptr;
    return fail(u"描画対象バッファ読み取り用のテクスチャの作成に失敗しました\n");
  }
  D3D11Ctx_CopyResource(*staging, resolve ? resolve : source);
  D3D11_MAPPED_SUBRESOURCE mapped{};
  if (D3D11Ctx_Map(*staging, 0, D3D11_MAP_READ, 0, &mapped) != S_OK)
    return fail(u"描画対象バッファ読み取り用のテクスチャのマッピングに失敗しました\n");
  if (resolve) D3D11Tex2D_Release(resolve);
  *image = BASEIMAGE{};
  image->format = *format;
  image->width = area.right - area.left;
  image->height = area.bottom - area.top;
  // Rows may be padded, so the mapped pitch counts, not width times pixel size.
  image->pitch = int(mapped.RowPitch);
  // The whole level was copied, so the rectangle is applied here: top 2, left 3, pitch 1024 and 4
  // bytes per pixel start at 2 * 1024 + 3 * 4 = 2060.
  image->pixels = static_cast<BYTE*>(mapped.pData) + std::size_t(area.top) * mapped.RowPitch +
                  std::size_t(area.left) * format->bytesPerPixel;
  return 0;
}

namespace {

// Channel `index` of a float pixel; a channel the format lacks reads 1.0.
float FloatChannel(const BYTE* pixel, const COLOR_FORMAT& format, int index) {
  if (index >= format.channelCount) return 1.0f;
  if (format.channelBits == 16) {
    WORD half = 0;
    std::memcpy(&half, pixel + 2 * index, sizeof(half));
    return HalfToFloat(half);
  }
  float value = 0;
  std::memcpy(&value, pixel + 4 * index, sizeof(value));
  return value;
}

// Clamps to 0 to 255 and cuts off the fraction, so 0.5 gives 127.
int FloatToByte(float value) {
  if (value <= 0.0f) return 0;
  if (value >= 1.0f) return 255;
  return int(value * 255.0f);
}

}  // namespace

// Packs the colour with a fixed top byte of FF: red 255, green 128, blue 0 give 0xFFFF8000. The
// pixel's own alpha is unpacked but not returned.
int Graphics_D3D11_GetPixelColor(int x, int y) {
  if (!GD3D11.Device) return -1;
  Graphics_Dispatch_FlushVertices(0);
  const RECT pixel{x, y, x + 1, y + 1};
  BASEIMAGE view{};
  if (LockDrawTargetToBaseImage(&pixel, &view, -1, 0, 0, 0, 0) != 0) return -1;
  const COLOR_FORMAT& format = view.format;
  int red = 0, green = 0, blue = 0, alpha = 0;
  if (format.isFloat) {
    red = FloatToByte(FloatChannel(view.pixels, format, 0));
    green = FloatToByte(FloatChannel(view.pixels, format, 1));
    blue = FloatToByte(FloatChannel(view.pixels, format, 2));
  } else if (format.bytesPerPixel == 2 || format.bytesPerPixel == 4) {
    // Starts at zero because a 2-byte pixel fills only the low half. Integer pixels of other sizes
    // skip this branch and come out black.
    DWORD value = 0;
    std::memcpy(&value, view.pixels, format.bytesPerPixel);
    UnpackPixelColor(&format, value, &red, &green, &blue, &alpha);
  }
  // Comes after the last read, since view.pixels points into the locked target.
  UnlockDrawTargetBaseImage();
  return int(0xFF000000u | DWORD(red) << 16 | DWORD(green) << 8 | DWORD(blue));
}

int Graphics_D3D11_Texture_SetupCommonBuffer(unsigned int size) {
  if (GD3D11.CommonBufferSize >= size && GD3D11.CommonBuffer) return 0;
  FreeTrackedMemory(GD3D11.CommonBuffer);
  GD3D11.CommonBuffer = nullptr;
  // Pointer and size are cleared before the allocation, so a failure leaves an empty buffer that
  // the next call tries to allocate again.
  GD3D11.CommonBufferSize = 0;
  GD3D11.CommonBuffer = AllocTrackedMemory(size, kSourceFile, __LINE__);
  if (!GD3D11.CommonBuffer) {
    WriteLogUTF16LE(
        u"テクスチャに画像を転送するためのメモリの確保に失敗しました[Graphics_D3D11_Texture_SetupCommonBuffer]\n");
    return -1;
  }
  GD3D11.CommonBufferSize = size;
  return 0;
}

// Reads the first texture entry only, and copies the pixels so that the result does not depend on
// the staging texture. A multisampled image shows what was last resolved into its plain texture.
int Graphics_D3D11_ReadTextureLevel(const GRAPH_IMAGE_SOURCE* source, int face, int mip, BASEIMAGE* image) {
  auto* texture = static_cast<D3D11_IMAGE_TEXTURE*>(source->Textures[0].BackEnd);
  int width = 0, height = 0;
  // The size comes from the image, not its texture, so where the texture is larger only the
  // image's part at the top left is read.
  ComputeMipLevelSize(source->Width, source->Height, mip, &width, &height);
  const RECT whole{0, 0, width, height};
  BASEIMAGE mapped{};
  ID3D11Texture2D* staging = nullptr;
  if (!texture || Graphics_D3D11_MapTextureForRead(texture->Texture, face, mip, &whole, &mapped, &staging) != 0)
    return -1;
  int result = MakeBaseImageOfColorFormat(width, height, &mapped.format, image);
  if (result == 0)
    BlitWholeBaseImage(0, 0, &mapped, image);
  else
    WriteLogFmtW(u"描画対象にできるグラフィックハンドル保存処理で使用するメモリの確保に失敗しました\n");
  // Follows the blit, which still reads the mapped memory; a failed allocation passes through here
  // too.
  D3D11Ctx_Unmap_ASync(staging, 0, 0);
  D3D11Tex2D_Release(staging);
  return result == 0 ? 0 : -1;
}

}  // namespace ViRer
