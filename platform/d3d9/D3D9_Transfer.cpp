// The device's transfers between surfaces, textures and the CPU: clears and
// colour fills, stretched copies, render-target read-back and the updates
// from the system-memory pool.
#include <algorithm>

#include "platform/d3d9/D3D9_Internal.h"

using namespace GLTexture;

namespace {

// An unchecked downcast: the surface must be one of this implementation's own.
D3D9Surface* SurfaceOf(IDirect3DSurface9* surface) { return static_cast<D3D9Surface*>(surface); }

// Compares the addresses of the format descriptions, not their contents.
bool SameFormat(const D3D9Image& a, const D3D9Image& b) { return a.store.format == b.store.format; }

// A rectangle of a surface as left, top, right, bottom; false when it does
// not lie inside.
bool RectWithin(const D3D9Surface& surface, const RECT* rect, RECT* out) {
  *out = rect ? *rect : RECT{0, 0, LONG(surface.Width()), LONG(surface.Height())};
  // Empty rectangles fail as well. Right and bottom are exclusive, so on a surface 64 wide a right
  // edge of 64 passes and 65 fails.
  return out->left >= 0 && out->top >= 0 && out->right > out->left && out->bottom > out->top &&
         out->right <= LONG(surface.Width()) && out->bottom <= LONG(surface.Height());
}

// Rectangles that do not meet give an inverted result: spans 0 to 10 and 20 to 30 yield left 20,
// right 10. IsEmpty has to be asked before the result is used as a size.
RECT Intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Colour values of a D3DCOLOR (ARGB) for GL, red first.
void ColorValues(D3DCOLOR color, float rgba[4]) {
  // For example 0x80FF0000 gives red 1, green and blue 0 and alpha 128/255, about 0.5. The alpha
  // shift needs no mask, as the value is unsigned and 32 bits wide.
  rgba[0] = float((color >> 16) & 0xFF) / 255.0f;
  rgba[1] = float((color >> 8) & 0xFF) / 255.0f;
  rgba[2] = float(color & 0xFF) / 255.0f;
  rgba[3] = float(color >> 24) / 255.0f;
}

// Clears the texture directly, without a framebuffer, so neither the scissor test nor the colour
// mask of GL takes part and the caller must clip the rectangle itself. The layer goes in as the z
// offset with a depth of 1, which for a cube picks one face. Compressed formats cannot be cleared
// this way.
void FillColor(const D3D9Surface& surface, const RECT& rect, D3DCOLOR color) {
  float rgba[4];
  ColorValues(color, rgba);
  glClearTexSubImage(surface.image->store.texture, GLint(surface.Level()), rect.left, rect.top, GLint(surface.Layer()),
                     rect.right - rect.left, rect.bottom - rect.top, 1, GL_RGBA, GL_FLOAT, rgba);
}

// A format with stencil must use the combined point, or its stencil part would be missing from
// clears and blits.
GLenum AttachmentPoint(const D3D9FormatInfo* format) {
  if (!format->depth) return GL_COLOR_ATTACHMENT0;
  return format->pixelFormat == GL_DEPTH_STENCIL ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
}

// Attaches a surface's level (and face) to a framebuffer; gives the point.
GLenum Attach(GLuint framebuffer, const D3D9Surface& surface) {
  // The layer call does not accept plain 2D textures, while the other one would attach all six
  // faces of a cube at once as a layered image. Hence one call for each kind.
  const D3D9TextureStore& store = surface.image->store;
  GLenum point = AttachmentPoint(store.format);
  if (store.target == GL_TEXTURE_2D)
    glNamedFramebufferTexture(framebuffer, point, store.texture, GLint(surface.Level()));
  else
    glNamedFramebufferTextureLayer(framebuffer, point, store.texture, GLint(surface.Level()), GLint(surface.Layer()));
  return point;
}

// The framebuffers are used again for other surfaces, so an attachment left behind, say a depth
// one under a later colour copy, would become part of that operation. Pass the point that Attach
// returned.
void Detach(GLuint framebuffer, GLenum point) { glNamedFramebufferTexture(framebuffer, point, 0, 0); }

// Call it with a rectangle already checked against the surface, since negative edges would turn
// into huge unsigned values.
Region SurfaceRegion(const D3D9Surface& surface, const RECT& rect) {
  return Region{surface.Level(),
                surface.Layer(),
                UINT(rect.left),
                UINT(rect.top),
                0,
                UINT(rect.right - rect.left),
                UINT(rect.bottom - rect.top),
                1};
}

}  // namespace

// The rectangle must lie wholly inside the surface; unlike Clear, this refuses an overhanging one
// instead of clipping it. The bounds test comes last and also fills in area, with the whole
// surface for a null rect.
HRESULT D3D9Device::ColorFill(IDirect3DSurface9* target, const RECT* rect, D3DCOLOR color) {
  if (!target) return D3DERR_INVALIDCALL;
  D3D9Surface& surface = *SurfaceOf(target);
  RECT area{};
  // Render targets (of their own or levels of render-target textures) and
  // default-pool plain surfaces take fills.
  bool plain = surface.own && !(surface.image->usage & D3DUSAGE_DEPTHSTENCIL);
  if (surface.image->pool != D3DPOOL_DEFAULT || !(plain || (surface.image->usage & D3DUSAGE_RENDERTARGET)) ||
      surface.image->store.format->compressed || !RectWithin(surface, rect, &area))
    return D3DERR_INVALIDCALL;
  FillColor(surface, area, color);
  return D3D_OK;
}

// Colour goes straight into each target's texture through FillColor, while depth and stencil go
// through a framebuffer. Both work on the same list of areas: the viewport, cut by the scissor if
// that is on, then by each rectangle given.
HRESULT D3D9Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  if ((count && !rects) || !(flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
    return D3DERR_INVALIDCALL;
  auto* depth = state.depthStencil ? SurfaceOf(state.depthStencil) : nullptr;
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depth) return D3DERR_INVALIDCALL;
  // A stencil clear on a format without stencil fails the whole call, before any colour target has
  // been touched.
  if ((flags & D3DCLEAR_STENCIL) && depth->image->store.format->pixelFormat != GL_DEPTH_STENCIL)
    return D3DERR_INVALIDCALL;
  const D3DVIEWPORT9& viewport = state.viewport;
  RECT bounds{LONG(viewport.X), LONG(viewport.Y), LONG(viewport.X + viewport.Width),
              LONG(viewport.Y + viewport.Height)};
  if (state.renderStates[D3DRS_SCISSORTESTENABLE]) bounds = Intersect(bounds, state.scissor);
  std::vector<RECT> areas;
  for (DWORD i = 0; i < count; ++i)
    areas.push_back(Intersect(bounds, RECT{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2}));
  // No rectangles means the whole of bounds. This tests count, not the list, so rectangles that
  // miss the viewport give empty areas and clear nothing.
  if (count == 0) areas.push_back(bounds);
  for (const RECT& area : areas) {
    for (IDirect3DSurface9* target : state.renderTargets) {
      if (!target || !(flags & D3DCLEAR_TARGET)) continue;
      D3D9Surface& surface = *SurfaceOf(target);
      // Clipped for each target separately, as the viewport may reach past a surface and targets
      // may differ in size.
      RECT inside = Intersect(area, RECT{0, 0, LONG(surface.Width()), LONG(surface.Height())});
      if (!IsEmpty(inside)) FillColor(surface, inside, color);
    }
    // Depth is done once per area, outside the loop over targets.
    if (!depth || !(flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) continue;
    RECT inside = Intersect(area, RECT{0, 0, LONG(depth->Width()), LONG(depth->Height())});
    if (IsEmpty(inside)) continue;
    GLenum point = Attach(framebuffers[1], *depth);
    // Framebuffer clears have no rectangle of their own; the scissor box limits them. Its y is the
    // top edge unflipped, matching the row order FillColor uses.
    glEnable(GL_SCISSOR_TEST);
    glScissor(inside.left, inside.top, inside.right - inside.left, inside.bottom - inside.top);
    // GL's write masks apply to framebuffer clears too, so masks left by earlier drawing could
    // suppress part of this one. They stay open afterwards.
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    // Only the low 8 bits count: 0x1FF clears to 255.
    GLint stencilValue = GLint(stencil & 0xFF);
    // Both parts go in one call when both are asked for; otherwise the part not named keeps its
    // contents.
    if ((flags & D3DCLEAR_ZBUFFER) && (flags & D3DCLEAR_STENCIL))
      glClearNamedFramebufferfi(framebuffers[1], GL_DEPTH_STENCIL, 0, z, stencilValue);
    else if (flags & D3DCLEAR_ZBUFFER)
      glClearNamedFramebufferfv(framebuffers[1], GL_DEPTH, 0, &z);
    else
      glClearNamedFramebufferiv(framebuffers[1], GL_STENCIL, 0, &stencilValue);
    glDisable(GL_SCISSOR_TEST);
    Detach(framebuffers[1], point);
  }
  return D3D_OK;
}

// Copies by a framebuffer blit, with framebuffers[0] reading and framebuffers[1] drawing. Both
// surfaces must be in the default pool with a GL texture. The destination must own its image or
// belong to a render-target texture, while the source may be a level of any default-pool texture
// whose format passes.
HRESULT D3D9Device::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                                const RECT* destinationRect, D3DTEXTUREFILTERTYPE filter) {
  if (!source || !destination || source == destination || filter > D3DTEXF_LINEAR) return D3DERR_INVALIDCALL;
  D3D9Surface& from = *SurfaceOf(source);
  D3D9Surface& to = *SurfaceOf(destination);
  RECT fromRect{}, toRect{};
  const D3D9FormatInfo* fromFormat = from.image->store.format;
  const D3D9FormatInfo* toFormat = to.image->store.format;
  if (!from.image->HasTexture() || !to.image->HasTexture() || from.image->pool != D3DPOOL_DEFAULT ||
      to.image->pool != D3DPOOL_DEFAULT || fromFormat->compressed || toFormat->compressed ||
      fromFormat->depth != toFormat->depth || (!to.own && !(to.image->usage & D3DUSAGE_RENDERTARGET)) ||
      !RectWithin(from, sourceRect, &fromRect) || !RectWithin(to, destinationRect, &toRect))
    return D3DERR_INVALIDCALL;
  // Depth surfaces copy whole, as they are.
  if (fromFormat->depth && (sourceRect || destinationRect || fromFormat != toFormat || from.Width() != to.Width() ||
                            from.Height() != to.Height()))
    return D3DERR_INVALIDCALL;
  GLenum readPoint = Attach(framebuffers[0], from);
  GLenum drawPoint = Attach(framebuffers[1], to);
  // A blit is cut by the scissor test, so a box left from drawing would crop the copy.
  glDisable(GL_SCISSOR_TEST);
  // The stencil bit is set only if the attachment has stencil; the equal formats required above
  // make this true for both sides.
  GLbitfield mask = !fromFormat->depth                         ? GL_COLOR_BUFFER_BIT
                    : readPoint == GL_DEPTH_STENCIL_ATTACHMENT ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT
                                                               : GL_DEPTH_BUFFER_BIT;
  // The two rectangles may differ in size, which scales colour. GL rejects linear filtering for
  // depth and stencil, so those use GL_NEAREST whatever filter was given.
  glBlitNamedFramebuffer(framebuffers[0], framebuffers[1], fromRect.left, fromRect.top, fromRect.right, fromRect.bottom,
                         toRect.left, toRect.top, toRect.right, toRect.bottom, mask,
                         filter == D3DTEXF_LINEAR && !fromFormat->depth ? GL_LINEAR : GL_NEAREST);
  Detach(framebuffers[0], readPoint);
  Detach(framebuffers[1], drawPoint);
  return D3D_OK;
}

// Fills the destination's CPU image straight from the GL texture, whole level only, with no
// scaling or format change. A locked destination is refused, because its caller holds a pointer
// into the memory being overwritten.
HRESULT D3D9Device::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) {
  if (!renderTarget || !destination) return D3DERR_INVALIDCALL;
  D3D9Surface& from = *SurfaceOf(renderTarget);
  D3D9Surface& to = *SurfaceOf(destination);
  if (!(from.image->usage & D3DUSAGE_RENDERTARGET) || to.image->pool != D3DPOOL_SYSTEMMEM ||
      !SameFormat(*from.image, *to.image) || from.Width() != to.Width() || from.Height() != to.Height() ||
      to.image->locks[to.subresource].held)
    return D3DERR_INVALIDCALL;
  RECT whole{0, 0, LONG(from.Width()), LONG(from.Height())};
  Region region = SurfaceRegion(from, whole);
  std::vector<std::uint8_t>& image = to.image->store.cpuImages[to.subresource];
  // Rows are laid out with the destination's pitches, and the image size bounds what may be
  // written.
  Download(from.image->store, region, image.data(), CpuRowPitch(to.image->store, to.Level()),
           CpuDepthPitch(to.image->store, to.Level()), UINT(image.size()));
  return D3D_OK;
}

HRESULT D3D9Device::UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                                  const POINT* destinationPoint) {
  if (!source || !destination) return D3DERR_INVALIDCALL;
  D3D9Surface& from = *SurfaceOf(source);
  D3D9Surface& to = *SurfaceOf(destination);
  RECT fromRect{};
  if (from.image->pool != D3DPOOL_SYSTEMMEM || to.image->pool != D3DPOOL_DEFAULT ||
      !SameFormat(*from.image, *to.image) || from.image->store.format->depth ||
      !RectWithin(from, sourceRect, &fromRect))
    return D3DERR_INVALIDCALL;
  POINT at = destinationPoint ? *destinationPoint : POINT{fromRect.left, fromRect.top};
  RECT toRect{at.x, at.y, at.x + (fromRect.right - fromRect.left), at.y + (fromRect.bottom - fromRect.top)};
  RECT checked{};
  // A destination reaching past the edge is refused, not clipped: 32 texels placed at x = 40 on a
  // surface 64 wide would end at 72.
  if (!RectWithin(to, &toRect, &checked)) return D3DERR_INVALIDCALL;
  Region fromRegion = SurfaceRegion(from, fromRect), toRegion = SurfaceRegion(to, toRect);
  D3D9TextureStore& store = from.image->store;
  // Both corners must lie on 4x4 block boundaries, since blocks are copied whole and cannot be
  // split.
  if (store.format->compressed && (fromRegion.x % 4 || fromRegion.y % 4 || toRegion.x % 4 || toRegion.y % 4))
    return D3DERR_INVALIDCALL;
  // The slice pitch can be 0 because the region is a single slice.
  Upload(to.image->store, toRegion, CpuAddress(store, fromRegion), CpuRowPitch(store, fromRegion.mip), 0);
  return D3D_OK;
}

// Level n of the destination takes the source level of its size: the
// source may have more levels on top, never fewer below.
HRESULT D3D9Device::UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination) {
  D3D9Image* from = D3D9_ImageOf(source);
  D3D9Image* to = D3D9_ImageOf(destination);
  // D3D9_ImageOf gives null for a null texture, so the null tests must come before the GetType
  // calls.
  if (!from || !to || source->GetType() != destination->GetType() || from->pool != D3DPOOL_SYSTEMMEM ||
      to->pool != D3DPOOL_DEFAULT || !SameFormat(*from, *to))
    return D3DERR_INVALIDCALL;
  // Counts the source levels wider than the destination's top. A source 256 wide with 9 levels and
  // a destination 64 wide give skip 2; with 7 destination levels, 2 + 7 fits the 9.
  UINT skip = 0;
  while (skip < from->store.mipLevels && from->store.LevelWidth(skip) > to->store.width) ++skip;
  // The count test comes first: if no source level is narrow enough, skip equals the source's
  // level count and must not be used as a level.
  if (skip + to->store.mipLevels > from->store.mipLevels || from->store.LevelWidth(skip) != to->store.width ||
      from->store.LevelHeight(skip) != to->store.height || from->store.LevelDepth(skip) != to->store.depth)
    return D3DERR_INVALIDCALL;
  for (UINT layer = 0; layer < to->store.arraySize; ++layer)
    for (UINT level = 0; level < to->store.mipLevels; ++level) {
      // Each side counts subresources with its own number of levels. With 9 source levels, 7
      // destination levels and skip 2, face 1 level 0 is destination 7 but source 1 * 9 + 2 = 11.
      Region region = WholeSubresource(to->store, layer * to->store.mipLevels + level);
      UINT sourceLevel = level + skip;
      Upload(to->store, region, from->store.cpuImages[layer * from->store.mipLevels + sourceLevel].data(),
             CpuRowPitch(from->store, sourceLevel), CpuDepthPitch(from->store, sourceLevel));
    }
  return D3D_OK;
}
