// Image textures: one texture per texture entry of an image source (B8G8R8A8,
// or the format of the image's channels), with a render-target view for
// drawable images.
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/VrGraphics_Internal.h"

#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"

namespace ViRer {

namespace {

// Builds, clears, looks up and frees the D3D11 objects behind an image's texture entries. Creation
// gives each entry without a back end a shader-readable texture; a drawable image adds target
// views and, where its settings call for them, a multisample twin to draw into and a depth buffer
// of its own. With a twin, drawing goes there while shaders read the plain texture, so a resolve
// has to follow. Release works through the cached bindings in GD3D11.State before it frees the
// objects, and clears the entry so that it can be built again.
constexpr const char* kSourceFile = "..\\..\\..\\..\\..\\Source\\Library\\Main\\Windows\\VrGraphicsD3D11_Texture";

// Images of channels take the format table's entry of their kind (float
// channels without a description: four of 32 bits); others B8G8R8A8.
DXGI_FORMAT TextureFormat(const GRAPH_FORMAT_INFO& info) {
  // With neither float channels nor a channel count set, ChannelBits is ignored. Otherwise missing
  // values are filled in: two integer channels without a bit size become 2 of 8 bits.
  if (!info.FloatChannels && !info.ChannelCount) return DXGI_FORMAT_B8G8R8A8_UNORM;
  const int channels = info.ChannelCount ? info.ChannelCount : 4;
  const int bits = info.ChannelBits ? info.ChannelBits : info.FloatChannels ? 32 : 8;
  return Graphics_D3D11_ChannelTextureFormat(channels, bits, info.FloatChannels, info.Drawable);
}

// Also cleans up after a creation that stopped halfway, so members are tested one by one; this
// relies on the record being allocated zeroed. TargetView and DepthView are not released because
// they only repeat entry 0 of their arrays.
void ReleaseTexture(D3D11_IMAGE_TEXTURE* texture) {
  if (texture->TargetViews) {
    // The array has a slot for each face and level even with a multisample twin, where only level
    // 0 is filled, so null slots are normal.
    for (int i = 0; i < texture->Faces * texture->MipLevels; ++i)
      if (texture->TargetViews[i]) D3D11RTV_Release(texture->TargetViews[i]);
    FreeTrackedMemory(texture->TargetViews);
  }
  if (texture->MSTexture) D3D11Tex2D_Release(texture->MSTexture);
  if (texture->DepthViews) {
    for (int i = 0; i < texture->DepthLevels; ++i)
      if (texture->DepthViews[i]) D3D11DSV_Release(texture->DepthViews[i]);
    FreeTrackedMemory(texture->DepthViews);
  }
  if (texture->DepthShaderView) Graphics_D3D11_ReleaseShaderResourceView(texture->DepthShaderView);
  if (texture->DepthTexture) D3D11Tex2D_Release(texture->DepthTexture);
  if (texture->View) Graphics_D3D11_ReleaseShaderResourceView(texture->View);
  if (texture->Texture) D3D11Tex2D_Release(texture->Texture);
  FreeTrackedMemory(texture);
}

// The multisample twin's description for a drawable image that asks for
// more than one sample the device can give (one mip level, no mips in a
// multisample texture); false when it draws single-sampled.
bool MultiSampling(const GRAPH_IMAGE_SOURCE* source, D3D11_TEXTURE2D_DESC* desc, int async) {
  UINT count = source->Format.MultiSampleCount, quality = source->Format.MultiSampleQuality;
  // Cube maps stay single-sampled, which is why CreateTargetViews can count on a single face
  // whenever it is given a twin.
  if (count <= 1 || source->Format.CubeMap || GD3D11.FeatureLevel < D3D_FEATURE_LEVEL_10_0) return false;
  if (D3D11Dev_CheckMultiSampleParam_ASync(desc->Format, &count, &quality, 0, async) != 0 || count <= 1) return false;
  desc->MipLevels = 1;
  desc->SampleDesc = DXGI_SAMPLE_DESC{count, quality};
  desc->BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
  return true;
}

// A drawable image draws with a depth buffer of its own when it asks for
// one, or when its sample count cannot share the screen's depth buffer.
bool OwnDepthWanted(const GRAPH_IMAGE_SOURCE* source, UINT samples) {
  // Direct3D wants a target and the depth buffer bound with it to have the same sample count. On a
  // 4-sample screen, a 1-sample image gets its own buffer, while a 4-sample one shares unless
  // DepthBuffer is set.
  const int screen = g_GraphicsScreen.SampleCount;
  return source->DepthBuffer || (screen == 1 && samples > 1) || (screen > 1 && samples == 1);
}

// Returns -1 with whatever was made still stored in the texture, and the caller frees it through
// ReleaseTexture. Size, levels and samples come from the description of the texture that is really
// drawn into, so that colour and depth match.
int CreateOwnDepth(const GRAPH_IMAGE_SOURCE* source, D3D11_IMAGE_TEXTURE* texture, const D3D11_TEXTURE2D_DESC& drawn,
                   int async) {
  const int slot = source->DepthFormat >= 0 && source->DepthFormat <= 2 ? source->DepthFormat : 0;
  // A depth buffer that can be sampled is also a shader resource; a 16-bit
  // one, or one the device refuses so, is depth only.
  const bool sampled = GD3D11.DepthTextureFormat[slot] != DXGI_FORMAT_D16_UNORM;
  D3D11_TEXTURE2D_DESC desc{
      drawn.Width,
      drawn.Height,
      drawn.MipLevels,
      1,
      GD3D11.DepthTextureFormat[slot],
      drawn.SampleDesc,
      D3D11_USAGE_DEFAULT,
      sampled ? UINT(D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE) : UINT(D3D11_BIND_DEPTH_STENCIL),
      0,
      0};
  bool made = D3D11Dev_CreateTexture2D_ASync(&desc, nullptr, &texture->DepthTexture, async) == S_OK;
  // Second try as depth only. Changing desc.BindFlags also tells the end of this function not to
  // make a shader view.
  if (!made && sampled) {
    desc.BindFlags = D3D11_BIND_DEPTH_STENCIL;
    made = D3D11Dev_CreateTexture2D_ASync(&desc, nullptr, &texture->DepthTexture, async) == S_OK;
  }
  if (!made) {
    texture->DepthTexture = nullptr;
    WriteLogUTF16LE(u"書き込み専用マルチサンプル深度テクスチャの作成に失敗しました\n");
    return -1;
  }
  // Set before the array exists, because ReleaseTexture takes it as the length of DepthViews.
  texture->DepthLevels = int(drawn.MipLevels);
  texture->DepthViews = static_cast<ID3D11DepthStencilView**>(
      AllocTrackedMemoryZero(sizeof(ID3D11DepthStencilView*) * size_t(texture->DepthLevels), kSourceFile, __LINE__));
  if (!texture->DepthViews) {
    WriteLogUTF16LE(u"深度バッファ用深度ステンシルビューのアドレスを保存するためのメモリの確保に失敗しました\n");
    return -1;
  }
  for (int mip = 0; mip < texture->DepthLevels; ++mip) {
    const D3D11_DEPTH_STENCIL_VIEW_DESC view{
        GD3D11.DepthStencilFormat[slot],
        drawn.SampleDesc.Count > 1 ? D3D11_DSV_DIMENSION_TEXTURE2DMS : D3D11_DSV_DIMENSION_TEXTURE2D,
        0,
        UINT(mip),
        0,
        0};
    if (D3D11Dev_CreateDepthStencilView_ASync(texture->DepthTexture, &view, &texture->DepthViews[mip], async) != S_OK) {
      texture->DepthViews[mip] = nullptr;
      WriteLogUTF16LE(u"深度バッファ用深度ステンシルビューの作成に失敗しました\n");
      return -1;
    }
    D3D11Ctx_ClearDepthStencilView_ASync(texture->DepthViews[mip], D3D11_CLEAR_DEPTH, 1.0f, 0, async);
  }
  texture->DepthView = texture->DepthViews[0];
  if (desc.BindFlags & D3D11_BIND_SHADER_RESOURCE) {
    const D3D11_SHADER_RESOURCE_VIEW_DESC view{
        GD3D11.DepthViewFormat[slot],
        drawn.SampleDesc.Count > 1 ? D3D11_SRV_DIMENSION_TEXTURE2DMS : D3D11_SRV_DIMENSION_TEXTURE2D,
        0,
        drawn.MipLevels,
        0,
        0};
    // Without a view the depth buffer still serves drawing.
    if (D3D11Dev_CreateShaderResourceView_ASync(texture->DepthTexture, &view, &texture->DepthShaderView, async) != S_OK)
      texture->DepthShaderView = nullptr;
  }
  return 0;
}

// One render-target view per face and mip level over the drawn texture: a
// cube face is one slice of an array view; a multisample twin has one level.
bool CreateTargetViews(D3D11_IMAGE_TEXTURE* texture, ID3D11Texture2D* drawn, bool multi, int async) {
  // Slots run face by face: with 3 levels, level 1 of face 2 is slot 2 * 3 + 1 = 7.
  // Graphics_D3D11_ImageTargetView uses the same formula, so both must change together.
  const int count = texture->Faces * texture->MipLevels;
  texture->TargetViews = static_cast<ID3D11RenderTargetView**>(
      AllocTrackedMemoryZero(sizeof(ID3D11RenderTargetView*) * size_t(count), kSourceFile, __LINE__));
  if (!texture->TargetViews) {
    WriteLogUTF16LE(u"テクスチャ用レンダーターゲットビューのアドレスを保存するためのメモリの確保に失敗しました\n");
    return false;
  }
  for (int face = 0; face < texture->Faces; ++face)
    for (int mip = 0; mip < (multi ? 1 : texture->MipLevels); ++mip) {
      // Only the array form uses the face and the slice count of 1 in the description below; the
      // plain form reads just the level, the multisample form neither.
      const UINT dimension = texture->Faces > 1 ? D3D11_RTV_DIMENSION_TEXTURE2DARRAY
                             : multi            ? D3D11_RTV_DIMENSION_TEXTURE2DMS
                                                : D3D11_RTV_DIMENSION_TEXTURE2D;
      const D3D11_RENDER_TARGET_VIEW_DESC view{texture->Format, dimension, UINT(mip), UINT(face), 1};
      if (D3D11Dev_CreateRenderTargetView_ASync(drawn, &view, &texture->TargetViews[face * texture->MipLevels + mip],
                                                async) != S_OK) {
        texture->TargetViews[face * texture->MipLevels + mip] = nullptr;
        D3D11_TEXTURE2D_DESC desc{};
        D3D11Texture2D_GetDesc(drawn, &desc);
        WriteLogFmtW(u"テクスチャ用レンダーターゲットビューの作成に失敗しました  Format:%d  SizeX:%d  SizeY:%d \n",
                     int(texture->Format), int(desc.Width), int(desc.Height));
        return false;
      }
    }
  texture->TargetView = texture->TargetViews[0];
  return true;
}

void ClearTargetViews(const D3D11_IMAGE_TEXTURE* texture, const FLOAT color[4], int async) {
  for (int i = 0; i < texture->Faces * texture->MipLevels; ++i)
    if (texture->TargetViews[i]) D3D11Ctx_ClearRenderTargetView_ASync(texture->TargetViews[i], color, async);
}

// Returns a finished record or null. The failure paths free what was made before them, so the
// caller has nothing to clean up.
D3D11_IMAGE_TEXTURE* CreateTexture(const GRAPH_IMAGE_SOURCE* source, const GRAPH_IMAGE_TEXTURE& entry, int async) {
  auto* texture =
      static_cast<D3D11_IMAGE_TEXTURE*>(AllocTrackedMemoryZero(sizeof(D3D11_IMAGE_TEXTURE), kSourceFile, __LINE__));
  if (!texture) return nullptr;
  const bool drawable = source->Format.Drawable != 0;
  texture->Format = TextureFormat(source->Format);
  if (texture->Format == DXGI_FORMAT_UNKNOWN) {
    WriteLogUTF16LE(u"指定のフォーマットで作成できるテクスチャフォーマットがありませんでした\n");
    FreeTrackedMemory(texture);
    return nullptr;
  }
  const bool cube = source->Format.CubeMap != 0;
  // Faces and MipLevels must be set before any target view is made, since they give that array its
  // length. A MipCount of 0 or less counts as one level.
  texture->Faces = cube ? 6 : 1;
  texture->MipLevels = source->MipCount > 0 ? source->MipCount : 1;
  D3D11_TEXTURE2D_DESC desc{UINT(entry.TextureWidth),
                            UINT(entry.TextureHeight),
                            UINT(texture->MipLevels),
                            UINT(texture->Faces),
                            texture->Format,
                            {1, 0},
                            D3D11_USAGE_DEFAULT,
                            UINT(D3D11_BIND_SHADER_RESOURCE | (drawable ? D3D11_BIND_RENDER_TARGET : 0)),
                            0,
                            cube ? D3D11_RESOURCE_MISC_TEXTURECUBE : 0};
  const D3D11_SHADER_RESOURCE_VIEW_DESC view{texture->Format,
                                             cube ? D3D11_SRV_DIMENSION_TEXTURECUBE : D3D11_SRV_DIMENSION_TEXTURE2D,
                                             0,
                                             UINT(texture->MipLevels),
                                             0,
                                             0};
  // The plain texture is made even for a multisampled image: it is the one shaders read, and the
  // destination of the resolve.
  bool made = D3D11Dev_CreateTexture2D_ASync(&desc, nullptr, &texture->Texture, async) == S_OK &&
              D3D11Dev_CreateShaderResourceView_ASync(texture->Texture, &view, &texture->View, async) == S_OK;
  if (made && drawable) {
    D3D11_TEXTURE2D_DESC multi = desc;
    if (MultiSampling(source, &multi, async)) {
      if (D3D11Dev_CreateTexture2D_ASync(&multi, nullptr, &texture->MSTexture, async) != S_OK) {
        WriteLogUTF16LE(u"マルチサンプルテクスチャの作成に失敗しました\n");
        ReleaseTexture(texture);
        return nullptr;
      }
    }
    ID3D11Texture2D* drawn = texture->MSTexture ? texture->MSTexture : texture->Texture;
    made = CreateTargetViews(texture, drawn, texture->MSTexture != nullptr, async);
    // The depth buffer follows the texture drawn into: a twin has one level and several samples,
    // the plain texture all its levels and one sample.
    const D3D11_TEXTURE2D_DESC& drawnDesc = texture->MSTexture ? multi : desc;
    if (made && OwnDepthWanted(source, drawnDesc.SampleDesc.Count) &&
        CreateOwnDepth(source, texture, drawnDesc, async) != 0) {
      ReleaseTexture(texture);
      return nullptr;
    }
  }
  if (!made) {
    WriteLogUTF16LE(u"テクスチャの作成に失敗しました\n");
    ReleaseTexture(texture);
    return nullptr;
  }
  if (drawable) {
    const FLOAT clear[4] = {0, 0, 0, source->Format.AlphaChannel ? 0.0f : 1.0f};
    ClearTargetViews(texture, clear, async);
    // The clear reached only the twin, so it is resolved for shaders to see. This call takes no
    // async flag and runs only in synchronous creation.
    if (texture->MSTexture && !async)
      D3D11Ctx_ResolveSubresource(texture->Texture, 0, texture->MSTexture, 0, texture->Format);
  }
  return texture;
}

}  // namespace

// Entries that already have a back end are kept, so a repeated call fills in just the missing
// ones. The first failure returns -1 and leaves earlier entries in place for
// Graphics_D3D11_ReleaseImageTextures.
int Graphics_D3D11_CreateHardwareTexture(GRAPH_IMAGE_SOURCE* source, int async) {
  if (!GD3D11.Device) return -1;
  for (int i = 0; i < source->TextureCount; ++i) {
    GRAPH_IMAGE_TEXTURE& entry = source->Textures[i];
    if (entry.BackEnd) continue;
    entry.BackEnd = CreateTexture(source, entry, async);
    if (!entry.BackEnd) return -1;
  }
  return 0;
}

// Null covers an image without target views, a face or level out of range, and levels above 0 of a
// multisampled image, whose slots stay empty. No reference is added, so the view must not be used
// after the image's textures are released.
ID3D11RenderTargetView* Graphics_D3D11_ImageTargetView(const D3D11_IMAGE_TEXTURE* texture, int face, int mip) {
  if (!texture || !texture->TargetViews || face < 0 || face >= texture->Faces || mip < 0 || mip >= texture->MipLevels)
    return nullptr;
  return texture->TargetViews[face * texture->MipLevels + mip];
}

// Unlike the target lookup, a level out of range falls back to level 0: with 3 levels, 2 gives its
// own view, 3 or -1 the first.
ID3D11DepthStencilView* Graphics_D3D11_ImageDepthView(const D3D11_IMAGE_TEXTURE* texture, int mip) {
  if (!texture || !texture->DepthViews) return nullptr;
  return texture->DepthViews[mip > 0 && mip < texture->DepthLevels ? mip : 0];
}

// Returns -1 without a device and 2 for an image that is not drawable. Components are not clamped:
// 255 becomes 1.0, 51 becomes 0.2.
int Graphics_D3D11_FillImage(GRAPH_HANDLE_RECORD* graph, int red, int green, int blue, int alpha) {
  if (!GD3D11.Device) return -1;
  if (!graph || !graph->Source || !graph->Source->Format.Drawable) return 2;
  // Vertices queued earlier must be drawn before the clear, or they could land on top of the new
  // colour.
  Graphics_Dispatch_FlushVertices(0);
  const FLOAT color[4] = {red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f};
  GRAPH_IMAGE_SOURCE* source = graph->Source;
  for (int i = 0; i < source->TextureCount; ++i)
    if (auto* texture = static_cast<D3D11_IMAGE_TEXTURE*>(source->Textures[i].BackEnd); texture && texture->TargetViews)
      ClearTargetViews(texture, color, 0);
  Graphics_D3D11_ResolveGraph(graph);
  return 0;
}

// Empties the cached pixel shader slots that hold the view before dropping the reference. The
// transfer code writes that cache back to the device, so a pointer left there would name a view
// already given up.
int Graphics_D3D11_ReleaseShaderResourceView(ID3D11ShaderResourceView* view) {
  if (!view) return 0;
  bool held = false;
  for (int slot = 0; slot < 128; ++slot) {
    if (GD3D11.State.PSResources[slot] != view) continue;
    // Flushed once, before the first slot is emptied, because queued vertices may still need the
    // view.
    if (!held) Graphics_Dispatch_FlushVertices(0);
    held = true;
    ID3D11ShaderResourceView* none = nullptr;
    Graphics_D3D11_State_SetPSShaderResources(slot, 1, &none);
  }
  if (held && GD3D11.Device) Graphics_D3D11_SetDrawTexture(nullptr, nullptr);
  D3D11SRV_Release(view);
  return 0;
}

int Graphics_D3D11_ReleaseImageTextures(GRAPH_IMAGE_SOURCE* source) {
  for (int i = 0; i < source->TextureCount; ++i) {
    auto* texture = static_cast<D3D11_IMAGE_TEXTURE*>(source->Textures[i].BackEnd);
    if (!texture) continue;
    for (int t = 0; t < 8; ++t)
      if (GD3D11.State.TargetTexture[t] == texture->Texture) Graphics_D3D11_State_SetRenderTarget(nullptr, nullptr, t);
    // Without the null test, an image that has no depth buffer of its own would match an empty
    // cached DepthTexture and unbind for nothing.
    if (texture->DepthTexture && GD3D11.State.DepthTexture == texture->DepthTexture)
      Graphics_D3D11_State_SetDepthStencil(nullptr, nullptr);
    ReleaseTexture(texture);
    source->Textures[i].BackEnd = nullptr;
  }
  return 0;
}

}  // namespace ViRer
