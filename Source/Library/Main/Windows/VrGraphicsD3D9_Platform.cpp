// The Direct3D 9 forms of the front end's platform operations that are
// more than a forward: the draw target and its depth buffer, the extra
// shader render targets, the sub back buffer, the draw-screen change, the
// clear and copy of draw targets, shader objects from code, the shadow-map
// constants, the movie graph and the release forms.
#include <cstring>

#include "Source/Library/Main/VrASyncLoad.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMask.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrUseCLibOgg.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Device.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"
#include "Source/Library/Main/Windows/VrMovieWin.h"
#include "Source/Library/Main/Windows/VrWindow.h"

namespace ViRer {

namespace {

// Handed to AllocTrackedMemory with the line number, so an allocation made here can be traced to
// its place in the source.
constexpr const char* kSourceFile = "..\\..\\..\\..\\..\\Source\\Library\\Main\\Windows\\VrGraphicsD3D9_Platform";

// Only texture 0 of a graph is looked at, so the targets, depth surfaces and movie frames below
// work on that one. Null covers a null record, a graph without a source and a source without
// textures, which lets callers pass on a lookup result unchecked.
GRAPHICS_D3D9_TEXTURE* FirstTexture(const GRAPH_HANDLE_RECORD* graph) {
  if (!graph || !graph->Source || graph->Source->TextureCount < 1) return nullptr;
  return static_cast<GRAPHICS_D3D9_TEXTURE*>(graph->Source->Textures[0].BackEnd);
}

// The surface a graph is drawn into for a surface index.
IDirect3DSurface9* GraphTargetSurface(const GRAPH_HANDLE_RECORD* graph, int surface) {
  GRAPHICS_D3D9_TEXTURE* t = FirstTexture(graph);
  if (!t) return nullptr;
  // A separate render surface takes precedence over the texture's own surfaces; what is drawn
  // there reaches the texture through Graphics_D3D9_ResolveRenderSurface. An index outside 0 to 5
  // falls back to surface 0, so 7 gives Surfaces[0].
  return t->RenderSurface ? t->RenderSurface : t->Surfaces[surface >= 0 && surface < 6 ? surface : 0];
}

// While a sub back buffer exists it stands in for the back buffer wherever the screen is drawn to,
// cleared or copied from.
IDirect3DSurface9* ScreenSurface() {
  return GD3D9.SubBackBufferSurface ? GD3D9.SubBackBufferSurface : GD3D9.BackBufferSurface;
}

// A graph or shadow map being loaded is finished first.
GRAPH_HANDLE_RECORD* LoadedGraph(int handle) { return handle < 0 ? nullptr : GetGraphRecord(handle, 0); }
SHADOWMAP_HANDLE_RECORD* LoadedShadowMap(int handle) {
  if (handle < 0) return nullptr;
  // The wait comes before the lookup, so the surfaces in the record are not read while a load is
  // still filling them in.
  WaitHandleASyncLoadEnd(handle);
  return reinterpret_cast<SHADOWMAP_HANDLE_RECORD*>(GetHandleRecordOfType(handle, SHADOWMAP_HANDLE_TYPE));
}

// Unless the cache forces every state: the batch drawn out first.
void FlushRule() {
  if (!GD3D9.State.ForceAll) Graphics_D3D9_FlushAll(0);
}

// The draw texture leaves the device before its target changes.
void ClearDrawTexture() {
  // With no texture set there is nothing to take off, unless every state is being forced; then the
  // dirty marks are still set so that the texture state is sent again.
  if (!GD3D9.Draw.Texture && !GD3D9.State.ForceAll) return;
  FlushRule();
  if (GD3D9.Draw.Texture) GD3D9.Draw.BlendDirty = 1;
  GD3D9.Draw.TextureDirty = 1;
  GD3D9.State.SettingsChanged = 1;
  GD3D9.Draw.Texture = nullptr;
}

// Destination alpha counts only when slot 0 is the sole target and is a graph whose format has
// both an alpha channel and textures. One further target in slots 1 and up turns it off. Blending
// depends on the result, so a change marks the blend state dirty; an unchanged value returns early
// and costs no state update.
void UpdateDrawTargetAlpha() {
  bool extra = false;
  for (int slot = 1; slot < RENDER_TARGET_MAX; ++slot) extra = extra || g_DrawState.Targets[slot].Target != 0;
  const int target = g_DrawState.Targets[0].Target;
  // These negative values are screens rather than graph handles, so no record is looked up for
  // them.
  const bool screen = target == -2 || target == -3 || target == -4 || target == -16;
  const GRAPH_HANDLE_RECORD* graph = screen ? nullptr : LoadedGraph(target);
  const int alpha =
      !extra && graph && graph->Source && graph->Source->Format.AlphaChannel && graph->Source->Format.Textures;
  if (alpha == g_DrawState.DrawTargetAlpha) return;
  g_DrawState.DrawTargetAlpha = alpha;
  GD3D9.Draw.BlendDirty = 1;
  g_DrawState.Changed = 1;
}

void SetDepth(IDirect3DSurface9* surface) { D3D9Dev_SetDepthStencilSurface(surface); }

// Both dimensions must cover the requested size; a null graph or one without a source never does.
bool AtLeast(const GRAPH_HANDLE_RECORD* graph, int width, int height) {
  return graph && graph->Source && graph->Source->Width >= width && graph->Source->Height >= height;
}

}  // namespace

int Graphics_D3D9_EnsureSubBackBuffer() {
  // Only full screen with a non-zero resolution mode needs the extra surface. The result of the
  // setup is not passed on: this returns 0 either way.
  if (!IsWindowModeActive() && GetFullScreenResolutionMode() != 0) Graphics_D3D9_SetupSubBackBuffer();
  return 0;
}

// `surface` is the surface index the previous target was drawn at.
int Graphics_D3D9_SetRenderTarget(int target, int surface, int, GRAPH_HANDLE_RECORD* graph,
                                  GRAPH_HANDLE_RECORD* previous) {
  if (!GD3D9.Device) return -1;
  // The batch belongs to the old target, so it is drawn out before anything changes. The old
  // render surface is resolved only after that, otherwise the last queued draws would be absent
  // from its texture.
  Graphics_D3D9_FlushAll(0);
  Graphics_D3D9_EndOpenScene();
  ClearDrawTexture();
  if (GRAPHICS_D3D9_TEXTURE* old = FirstTexture(previous); old && old->RenderSurface)
    Graphics_D3D9_ResolveRenderSurface(old, surface);
  IDirect3DSurface9* chosen = nullptr;
  // The order decides: an active mask surface takes all drawing, then comes a handle without a
  // graph record that is a shadow map, then the graph, and last the screen.
  if (IDirect3DSurface9* mask = Graphics_D3D9_MaskDrawSurface()) {
    chosen = mask;
  } else if (SHADOWMAP_HANDLE_RECORD* map = target >= 0 && !graph ? LoadedShadowMap(target) : nullptr) {
    chosen = static_cast<IDirect3DSurface9*>(map->TargetView);
  } else if (graph) {
    chosen = GraphTargetSurface(graph, g_DrawState.Targets[0].SurfaceIndex);
  } else {
    chosen = ScreenSurface();
  }
  Graphics_D3D9_State_SetRenderTarget(chosen, 0);
  // The depth surface follows the colour target because Direct3D 9 needs it to be at least as
  // large as the target; a depth surface left from a larger or smaller target might not fit.
  ApplyDrawTargetDepthBuffer();
  UpdateDrawTargetAlpha();
  return 0;
}

// The timer call is told true for the front screen alone; any other target passes false.
int Graphics_D3D9_AfterSetDrawScreen(int target) { return D3D9_ArmFrontScreenTimer(target == DRAW_TARGET_FRONT); }

// A drawable graph is drawn into through its first texture's surfaces.
int Graphics_D3D9_CheckDrawTarget(int target) {
  const GRAPH_HANDLE_RECORD* graph = LoadedGraph(target);
  // A handle that is no graph, or a graph that is not drawable, is not an error here. Only a
  // drawable graph that lacks its first surface gives -1.
  if (!graph || !graph->Source || !graph->Source->Format.Drawable) return 0;
  const GRAPHICS_D3D9_TEXTURE* t = FirstTexture(graph);
  return t && t->Surfaces[0] ? 0 : -1;
}

// No graph at all is accepted, as it means that no depth graph is chosen; a given graph must be
// drawable and own a depth surface.
int Graphics_D3D9_CheckDepthDrawTarget(const GRAPH_HANDLE_RECORD* graph) {
  if (!graph) return 0;
  const GRAPHICS_D3D9_TEXTURE* t = FirstTexture(graph);
  return graph->Source && graph->Source->Format.Drawable && t && t->DepthSurface ? 0 : -1;
}

int Graphics_D3D9_SetShaderRenderTarget(int slot, int graph, int surface, int) {
  if (!g_GraphicsSystem.ShadersUsable || !GD3D9.Device || slot < 0 || slot >= RENDER_TARGET_MAX) return -1;
  Graphics_D3D9_FlushAll(0);
  Graphics_D3D9_EndOpenScene();
  ClearDrawTexture();
  // The outgoing graph is read from the slot's record, so this must run before the record is
  // cleared below. Setting the same graph again skips the resolve, since drawing goes on in the
  // same render surface.
  if (GRAPHICS_D3D9_TEXTURE* old = FirstTexture(LoadedGraph(g_DrawState.Targets[slot].Target));
      old && old->RenderSurface && g_DrawState.Targets[slot].Target != graph)
    Graphics_D3D9_ResolveRenderSurface(old, g_DrawState.Targets[slot].SurfaceIndex);
  if (const GRAPH_HANDLE_RECORD* record = LoadedGraph(graph)) {
    if (!record->Source || !record->Source->Format.Drawable) return -1;
    Graphics_D3D9_State_SetRenderTarget(GraphTargetSurface(record, surface), slot);
    if (slot == 0) ApplyDrawTargetDepthBuffer();
    UpdateDrawTargetAlpha();
    return 0;
  }
  // Target 0 marks the slot as unused. UpdateDrawTargetAlpha tests for exactly that, so the record
  // is cleared before it is called.
  g_DrawState.Targets[slot] = RENDER_TARGET_SLOT{0, 0, 0};
  Graphics_D3D9_State_SetRenderTarget(nullptr, slot);
  UpdateDrawTargetAlpha();
  return 0;
}

int Graphics_D3D9_CheckShaderRenderTarget(int, GRAPH_HANDLE_RECORD* graph) {
  if (!g_GraphicsSystem.ShadersUsable || !GD3D9.Device) return -1;
  // A null graph passes, because it stands for taking the target off the slot.
  return !graph || (graph->Source && graph->Source->Format.Drawable) ? 0 : -1;
}

// There is nothing to prepare on this back end, so it reports success without reading its
// arguments.
int Graphics_D3D9_CreateShaderRenderSurface(SHADER_HANDLE_RECORD*, GRAPH_HANDLE_RECORD*) { return 0; }

// Picks the depth surface for slot 0, keeping to the Direct3D 9 rule that it may not be smaller
// than the colour target. A shadow map brings its own; otherwise a chosen depth graph that is
// large enough comes before the target's own depth surface, and the shared depth buffer is the
// last choice.
int Graphics_D3D9_ApplyDepthBuffer() {
  if (!GD3D9.Device) return -1;
  const int target = g_DrawState.Targets[0].Target;
  if (SHADOWMAP_HANDLE_RECORD* map = target >= 0 && !LoadedGraph(target) ? LoadedShadowMap(target) : nullptr) {
    SetDepth(static_cast<IDirect3DSurface9*>(map->DepthTexture));
    return 0;
  }
  const GRAPH_HANDLE_RECORD* t = LoadedGraph(target);
  const GRAPH_HANDLE_RECORD* d = LoadedGraph(g_DrawState.DepthGraph);
  auto depthOf = [](const GRAPH_HANDLE_RECORD* graph) {
    const GRAPHICS_D3D9_TEXTURE* texture = FirstTexture(graph);
    return texture ? texture->DepthSurface : nullptr;
  };
  if (Graphics_D3D9_MaskDrawSurface()) {
    SetDepth(GD3D9.DepthBufferSurface);
  } else if (!t) {
    // No graph record means the screen is the target, so the depth graph is measured against the
    // current target size instead of a graph's size.
    SetDepth(AtLeast(d, g_DrawState.TargetWidth, g_DrawState.TargetHeight) ? depthOf(d) : GD3D9.DepthBufferSurface);
  } else if (d && AtLeast(d, t->Source->Width, t->Source->Height)) {
    SetDepth(depthOf(d));
  } else if (IDirect3DSurface9* own = depthOf(t)) {
    SetDepth(own);
  } else {
    // Both sides must fit. With a shared buffer of 640x480, a 512x512 target fits in width but not
    // in height, so no depth surface is bound and drawing goes on without a depth test.
    const bool fits =
        GD3D9.DepthBufferWidth >= unsigned(t->Source->Width) && GD3D9.DepthBufferHeight >= unsigned(t->Source->Height);
    SetDepth(fits ? GD3D9.DepthBufferSurface : nullptr);
  }
  return 0;
}

int Graphics_D3D9_ResolveDrawTarget() {
  if (!GD3D9.Device) return -1;
  // Queued draws must reach the render surfaces before these are copied into their textures.
  Graphics_D3D9_FlushAll(0);
  for (const RENDER_TARGET_SLOT& slot : g_DrawState.Targets)
    if (GRAPHICS_D3D9_TEXTURE* t = FirstTexture(LoadedGraph(slot.Target)); t && t->RenderSurface)
      Graphics_D3D9_ResolveRenderSurface(t, slot.SurfaceIndex);
  return 0;
}

// Clears colour and depth of slot 0, over the rectangle or the whole target when it is null.
// Target and viewport are changed for the clear and put back at the end, so later drawing sees the
// same mask surface and draw area.
int Graphics_D3D9_ClearDrawTarget(const RECT* rect) {
  if (!GD3D9.Device) return 0;
  const RENDER_TARGET_SLOT& slot = g_DrawState.Targets[0];
  Graphics_D3D9_FlushAll(0);
  Graphics_D3D9_EndOpenScene();
  IDirect3DSurface9* surface = nullptr;
  if (const GRAPH_HANDLE_RECORD* graph = LoadedGraph(slot.Target))
    surface = GraphTargetSurface(graph, slot.SurfaceIndex);
  else if (SHADOWMAP_HANDLE_RECORD* map = LoadedShadowMap(slot.Target))
    surface = static_cast<IDirect3DSurface9*>(map->TargetView);
  if (!surface) surface = ScreenSurface();
  // The surface found above is bound only while a mask is active, since the mask surface is then
  // the device's target and would be cleared in its place. Without a mask the target already bound
  // is cleared.
  IDirect3DSurface9* mask = Graphics_D3D9_MaskDrawSurface();
  if (mask) Graphics_D3D9_State_SetRenderTarget(surface, 0);
  // Direct3D limits a clear to the viewport, so the viewport is opened to the whole target first;
  // otherwise parts outside the draw area would keep their old pixels.
  Graphics_D3D9_State_SetViewportRect(0, 0, g_DrawState.TargetWidth, g_DrawState.TargetHeight);
  const int* c = g_GraphicsScreen.BackgroundColor;
  // The background is held as red, green, blue, alpha, while D3DCOLOR wants alpha on top. The
  // values 255, 128, 0, 255 become 0xFFFF8000.
  const D3DCOLOR color = D3DCOLOR((DWORD(c[3]) << 24) | (DWORD(c[0]) << 16) | (DWORD(c[1]) << 8) | DWORD(c[2]));
  const D3DRECT area = rect ? D3DRECT{rect->left, rect->top, rect->right, rect->bottom} : D3DRECT{};
  D3D9Dev_Clear(rect ? 1 : 0, rect ? &area : nullptr, D3DCLEAR_TARGET, color, 1.0f, 0);
  // Depth goes to 1.0, the far end of the range. It has its own call, so that a failure here
  // leaves the colour clear done.
  if (GD3D9.DepthBufferSurface) D3D9Dev_Clear(rect ? 1 : 0, rect ? &area : nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  if (mask) Graphics_D3D9_State_SetRenderTarget(mask, 0);
  const RECT& a = g_DrawState.DrawArea;
  Graphics_D3D9_State_SetViewportRect(int(a.left), int(a.top), int(a.right), int(a.bottom));
  return 0;
}

// A negative source means the screen. A drawable destination is filled on the device by a surface
// copy; any other goes through a locked base image on the processor. Queued draws are flushed
// first, as the copy would otherwise miss them.
int Graphics_D3D9_CopyDrawTargetRect(int source, const RECT* rect, int x, int y, int destination) {
  if (!GD3D9.Device || !rect) return -1;
  const GRAPH_HANDLE_RECORD* to = LoadedGraph(destination);
  const GRAPH_HANDLE_RECORD* from = source < 0 ? nullptr : LoadedGraph(source);
  if (!to || !to->Source || (source >= 0 && !from)) return -1;
  Graphics_D3D9_FlushAll(0);
  Graphics_D3D9_EndOpenScene();
  if (to->Source->Format.Drawable) {
    IDirect3DSurface9* sourceSurface = from ? GraphTargetSurface(from, 0) : ScreenSurface();
    GRAPHICS_D3D9_TEXTURE* t = FirstTexture(to);
    if (!sourceSurface || !t || !t->Surfaces[0]) return -1;
    // A graph may occupy only part of its texture, so its UseX and UseY are added to reach surface
    // coordinates; the screen has no such offset.
    const int ox = from ? from->UseX : 0, oy = from ? from->UseY : 0;
    const RECT src{rect->left + ox, rect->top + oy, rect->right + ox, rect->bottom + oy};
    // The destination keeps the source's size, so nothing is scaled. A rectangle from (10,10) to
    // (30,20) copied to (100,50), with UseX 64 and UseY 0, lands on (164,50) to (184,60).
    const RECT dst{x + to->UseX, y + to->UseY, x + to->UseX + (rect->right - rect->left),
                   y + to->UseY + (rect->bottom - rect->top)};
    return D3D9Dev_StretchRect(sourceSurface, &src, t->Surfaces[0], &dst, D3DTEXF_NONE) == D3D_OK ? 0 : -1;
  }
  BASEIMAGE image{};
  if (LockDrawTargetToBaseImage(rect, &image, source, 0, 0, 0, 0) != 0) return -1;
  const RECT whole{0, 0, image.width, image.height};
  const int result = BltBaseImageToGraphImage(&whole, x, y, destination, &image, nullptr, 0, 0, 0, nullptr);
  // The lock is given back before the result is looked at, so a failed blit does not leave the
  // target locked.
  UnlockDrawTargetBaseImage();
  return result < 0 ? -1 : 0;
}

// Only draws out the batch, so that the queued drawing is on the surface; nothing is presented in
// here.
int Graphics_D3D9_PresentFrontScreen() {
  if (!GD3D9.Device) return -1;
  Graphics_D3D9_FlushAll(0);
  return 0;
}

// ---- shader objects from code

namespace {

// The constant table of a shader's code: a comment block second token
// (low 16 bits 0xFFFE) whose block lies inside the code.
void ReadConstantTable(const BYTE* code, int size, int* count, const BYTE** descriptions) {
  *count = 0;
  *descriptions = nullptr;
  // 44 bytes are the version token, the comment token and the smallest block accepted below: 4 + 4
  // + 36.
  if (size < 44) return;
  DWORD token = 0;
  std::memcpy(&token, code + 4, 4);
  if ((token & 0xFFFF) != 0xFFFE) return;
  // Bits 16 to 30 give the block's length in tokens. 0x0020FFFE means 32 tokens or 128 bytes, so
  // the code must be at least 136 bytes long.
  const std::int64_t blockBytes = std::int64_t((token >> 16) & 0x7FFF) * 4;
  if (8 + blockBytes > size || blockBytes < 36) return;
  DWORD value = 0;
  // The block opens with a 4-byte tag and a 28-byte table header. The constant count is the
  // header's fourth value, at byte 24 of the code, and the descriptions are taken from byte 40,
  // right after the header.
  std::memcpy(&value, code + 24, 4);
  *count = int(value);
  *descriptions = code + 40;
}

}  // namespace

// The descriptions point into the caller's code and last only as long as it does. Code without a
// table gives 0 and a null pointer.
int Graphics_D3D9_ShaderConstantTableOf(const void* code, int size, int* count, const BYTE** descriptions) {
  ReadConstantTable(static_cast<const BYTE*>(code), size, count, descriptions);
  return *count;
}

// Makes the device shader first, then a private copy of the code, and changes the handle record
// only when both exist. A failure therefore leaves the record as it was. With freeCode set, the
// passed code is freed on success and failure alike, so the caller must not use it afterwards.
int Graphics_D3D9_CreateShaderObject(int handle, int kind, void* code, int codeSize, int freeCode, int async) {
  auto* shader = reinterpret_cast<SHADER_HANDLE_RECORD*>(GetHandleRecordOfType(handle, SHADER_HANDLE_TYPE));
  int result = -1;
  void* made = nullptr;
  if (shader && code && codeSize > 0) {
    const DWORD* tokens = static_cast<const DWORD*>(code);
    // Stays at -1 for an unsupported kind, which skips the copy and ends in the failure result.
    int created = -1;
    if (kind == 1) {
      IDirect3DPixelShader9* p = nullptr;
      created = D3D9Dev_CreatePixelShader_ASync(tokens, &p, async);
      made = p;
      if (created != D3D_OK) WriteLogUTF16LE(u"ピクセルシェーダーの作成に失敗しました\n");
    } else if (kind == 0) {
      IDirect3DVertexShader9* v = nullptr;
      created = D3D9Dev_CreateVertexShader_ASync(tokens, &v, async);
      made = v;
      if (created != D3D_OK) WriteLogUTF16LE(u"頂点シェーダーの作成に失敗しました\n");
    } else {
      WriteLogUTF16LE(u"対応していないタイプのシェーダーを作成しようとしました\n");
    }
    void* copy = created == D3D_OK ? AllocTrackedMemory(std::size_t(codeSize), kSourceFile, __LINE__) : nullptr;
    if (created == D3D_OK && !copy) WriteLogUTF16LE(u"メモリの確保に失敗しました");
    if (copy) {
      std::memcpy(copy, code, std::size_t(codeSize));
      if (shader->Code) FreeTrackedMemory(shader->Code);
      shader->Code = copy;
      shader->CodeSize = codeSize;
      shader->Kind = kind;
      shader->Shader = made;
      // The record holds the shader now; clearing the local pointer keeps the release below from
      // dropping it.
      made = nullptr;
      result = 0;
    }
  }
  // Reached with an object only when the shader was made but the memory for its code was not.
  if (made) D3D9Obj_Release_ASync(static_cast<IUnknown*>(made), async);
  // Freed last, since both the shader creation and the copy read from it.
  if (freeCode && code) FreeTrackedMemory(code);
  return result;
}

int Graphics_D3D9_ShadowMap_Release(SHADOWMAP_HANDLE_RECORD* map) {
  if (!map) return 0;
  // The surfaces go before the texture, and each pointer is cleared after its release, so a second
  // call finds nothing to do.
  for (void** object : {&map->DepthTexture, &map->TargetView, &map->Texture}) {
    if (*object) static_cast<IUnknown*>(*object)->Release();
    *object = nullptr;
  }
  return 0;
}

// ---- movie graph

int Graphics_D3D9_UpdateMovieGraph(MOVIE_HANDLE_DATA* movie, GRAPH_HANDLE_RECORD* graph) {
  if (!GD3D9.Device) return -1;
  // Null when there is no movie or it has no Theora stream; the graph then keeps its picture and
  // the call still returns 0.
  auto* frame =
      static_cast<IDirect3DSurface9*>(movie && movie->Theora ? OggTheora_GetYUVSurface(movie->Theora) : nullptr);
  GRAPHICS_D3D9_TEXTURE* texture = FirstTexture(graph);
  IDirect3DSurface9* level = nullptr;
  if (!frame || !texture || !texture->Texture || D3D9Tex_GetSurfaceLevel(texture->Texture, 0, &level) != D3D_OK ||
      !level)
    return 0;
  const RECT whole{0, 0, graph->Source->Width, graph->Source->Height};
  // Source and destination rectangles are equal, so the frame is copied without scaling, and the
  // device converts the YUV pixels to the texture's format.
  D3D9Dev_StretchRect(frame, &whole, level, &whole, D3DTEXF_NONE);
  // GetSurfaceLevel added a reference; without this release each update would keep one more and
  // the texture could not be freed.
  D3D9Obj_Release_ASync(level, 0);
  return 0;
}

// ---- shadow-map constants

int Graphics_D3D9_ApplyShadowMaps() {
  // Five floats per slot, packed without padding: two map parameters, then one factor for each of
  // three lights. Slot 1 starts at block[5], which is the second component of register 19. The
  // sixteenth float stays 0.
  float block[16] = {};
  for (int slot = 0; slot < 3; ++slot) {
    float* f = block + slot * 5;
    const SHADOWMAP_HANDLE_RECORD* map = LoadedShadowMap(g_ShadowMapSlots[slot]);
    if (!map) {
      // The same values for a slot without a map on each call, so parameters of a map removed
      // earlier do not linger in the registers.
      f[0] = 1.0f, f[1] = 0.0f, f[2] = f[3] = f[4] = 1.0f;
      continue;
    }
    f[0] = map->Params[0];
    f[1] = map->Params[1];
    f[2] = f[3] = f[4] = 1.0f;
    // The first three enabled lights: off where a light does not use this map.
    int used = 0;
    // Factors are numbered by enabled light, not by light index. With lights 0, 2 and 3 enabled
    // and light 2 not using the map of slot 1, used is 1 at light 2, so f[3], or block[8], becomes
    // 0.
    for (int light = 0; light < 6 && used < 3; ++light) {
      if (!GD3D9.State.LightEnable[light]) continue;
      if (!g_LightUsesShadowMap[light][slot]) f[2 + used] = 0.0f;
      ++used;
    }
  }
  Graphics_D3D9_ShaderConstant_SetFloats(D3D9_CONSTANT_PS_FLOAT, 18, block, 4);
  return 0;
}

int Graphics_D3D9_ApplyShadowMapParams() {
  for (int slot = 0; slot < 3; ++slot) {
    float rows[16];
    const SHADOWMAP_HANDLE_RECORD* map = LoadedShadowMap(g_ShadowMapSlots[slot]);
    // The matrix is transposed, so each register holds one column and the shader can form each
    // component with a dot product. Without a map each register is (0, 0, 0, -1), which gives -1
    // in all components for a position whose w is 1.
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) rows[r * 4 + c] = map ? map->LightViewProjection.m[c][r] : (c == 3 ? -1.0f : 0.0f);
    // Four registers per slot: 44 to 47, 48 to 51 and 52 to 55.
    Graphics_D3D9_ShaderConstant_SetFloats(D3D9_CONSTANT_VS_FLOAT, 44 + slot * 4, rows, 4);
  }
  return 0;
}

}  // namespace ViRer
