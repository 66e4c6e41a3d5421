// The change bits of frames and meshes, the refresh of their effective
// draw values (visibility, colour scale, opacity) and a mesh's
// semi-transparency.
#include <vector>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrModel_Internal.h"

namespace ViRer {

// Looks only at the first word and its FirstMask; a pair with a null half counts as unchanged.
bool MDL_IsChanged(const MDL_CHANGE_PAIR& pair) {
  return pair.Info != nullptr && pair.Word != nullptr && (*pair.Word & pair.Info->FirstMask) != 0;
}

void MDL_SetChangeBits(const MDL_CHANGE_PAIR& pair) {
  // The first bit stands for the whole set: once it is set, the remaining masks are taken as set
  // too and the loop is skipped.
  if (pair.Info == nullptr || pair.Word == nullptr || MDL_IsChanged(pair)) return;
  if (pair.Info->Masks == nullptr) {
    *pair.Word |= pair.Info->FirstMask;
    return;
  }
  for (int i = 0; i < pair.Info->MaskWordCount; ++i) pair.Word[i] |= pair.Info->Masks[i];
}

void MDL_ClearChangeBits(const MDL_CHANGE_PAIR& pair) {
  if (pair.Info == nullptr || pair.Word == nullptr) return;
  if (pair.Info->Masks == nullptr) {
    *pair.Word &= ~pair.Info->FirstMask;
    return;
  }
  // Only the bits named in the masks are dropped, and the others in the same words stay. A word of
  // 6 with mask 2 becomes 4.
  for (int i = 0; i < pair.Info->MaskWordCount; ++i) pair.Word[i] &= ~pair.Info->Masks[i];
}

namespace {

// The effective values a node inherits from its parent.
struct INHERITED {
  BYTE Visible;
  BYTE ColourScaleActive;
  // Borrowed from the parent's record, not copied, and meaningful only while ColourScaleActive is
  // set.
  const float* ColourScale;
  float Opacity;
};

INHERITED FromInstance(const MDL_INSTANCE_RECORD* model) {
  return {model->Visible, model->ColourScaleSet, model->ColourScale, model->OpacityScale};
}

INHERITED FromFrame(const MDL_FRAME_RECORD* frame) {
  return {frame->DrawVisible, frame->DrawColourScaleActive, frame->DrawColourScale, frame->DrawOpacity};
}

// A root frame inherits from the instance. A child reads its parent's Draw values, so the parent
// must have been derived before it.
INHERITED ParentOf(const MDL_FRAME_RECORD* frame) {
  return frame->Parent ? FromFrame(frame->Parent) : FromInstance(frame->Model);
}

// One node's effective values from its own and its parent's.
template <class Node>
void Derive(Node& node, const INHERITED& parent) {
  // When neither side has a colour scale, DrawColourScale keeps its old numbers, and only
  // DrawColourScaleActive being 0 tells readers to ignore them. Opacity multiplies down the tree:
  // 0.5 under a parent of 0.5 gives 0.25.
  if (node.ColourScaleSet && parent.ColourScaleActive) {
    for (int i = 0; i < 16; ++i) node.DrawColourScale[i] = node.ColourScale[i] * parent.ColourScale[i];
  } else if (node.ColourScaleSet) {
    for (int i = 0; i < 16; ++i) node.DrawColourScale[i] = node.ColourScale[i];
  } else if (parent.ColourScaleActive) {
    for (int i = 0; i < 16; ++i) node.DrawColourScale[i] = parent.ColourScale[i];
  }
  node.DrawColourScaleActive = node.ColourScaleSet || parent.ColourScaleActive;
  node.DrawOpacity = node.Opacity * parent.Opacity;
  node.DrawVisible = node.Visible && parent.Visible;
}

void DeriveMesh(MDL_MESH_RECORD& mesh) {
  Derive(mesh, FromFrame(mesh.Frame));
  // Semi-transparency depends on the opacity and colour scale just derived, so the cached answer
  // is dropped.
  mesh.SemiTransValid = 0;
}

void DeriveFrame(MDL_FRAME_RECORD* frame) {
  Derive(*frame, ParentOf(frame));
  frame->DerivedValid = 0;
  // Meshes come after the frame itself because they inherit its new Draw values.
  for (int i = 0; i < frame->Base->MeshCount; ++i) DeriveMesh(frame->Meshes[i]);
}

struct WALK_ENTRY {
  MDL_FRAME_RECORD* Frame;
  bool WithSiblings;
};

// Depth first from the start frame; each level leaves at most one pending
// sibling and one child, so the stack grows with the depth of the tree.
void WalkFrom(MDL_FRAME_RECORD* start, bool withSiblings) {
  std::vector<WALK_ENTRY> stack;
  stack.reserve(1024);
  stack.push_back({start, withSiblings});
  while (!stack.empty()) {
    const WALK_ENTRY entry = stack.back();
    stack.pop_back();
    DeriveFrame(entry.Frame);
    // Siblings are followed only where the entry allows it, so a walk started without them stays
    // inside the start frame's subtree. The child is pushed last and so visited first; its parent
    // has already been derived by then.
    if (entry.WithSiblings && entry.Frame->NextSibling) stack.push_back({entry.Frame->NextSibling, true});
    if (entry.Frame->FirstChild) stack.push_back({entry.Frame->FirstChild, true});
  }
}

void RefreshSingleMesh(MDL_MESH_RECORD* mesh) {
  DeriveMesh(*mesh);
  if (mesh->DrawChange.Word && mesh->DrawChange.Info) *mesh->DrawChange.Word &= ~mesh->DrawChange.Info->FirstMask;
}

}  // namespace

// With the frame unchanged, only the given mesh is derived. Otherwise a whole subtree or the whole
// model is refreshed, and that covers the mesh as well.
int MDL_RefreshDrawState(MDL_FRAME_RECORD* frame, MDL_MESH_RECORD* mesh) {
  if (frame == nullptr && mesh == nullptr) return -1;
  if (frame == nullptr) frame = mesh->Frame;
  if (!MDL_IsChanged(frame->DrawChange)) {
    if (mesh) RefreshSingleMesh(mesh);
    return 0;
  }
  MDL_INSTANCE_RECORD* model = frame->Model;
  // Bit 0 of the first word marks the whole model as changed. All words are then cleared
  // (ChangeFlagsSize is in bytes, so 12 means 3 words) and the walk takes Frames[0] with its
  // siblings.
  if (model->ChangeFlags && (model->ChangeFlags[0] & 1)) {
    for (int i = 0; i < model->ChangeFlagsSize / int(sizeof(DWORD)); ++i) model->ChangeFlags[i] = 0;
    WalkFrom(&model->Frames[0], true);
    return 0;
  }
  MDL_FRAME_RECORD* top = frame;
  // The climb goes on to the root even past unchanged frames. In a chain A, B, C with A and C
  // marked, starting at C, top becomes A, so C inherits fresh values through B.
  for (MDL_FRAME_RECORD* up = frame->Parent; up; up = up->Parent)
    if (MDL_IsChanged(up->DrawChange)) top = up;
  MDL_ClearChangeBits(top->DrawChange);
  WalkFrom(top, false);
  return 0;
}

namespace {

int BlendModeOf(const MDL_MESH_RECORD& mesh) {
  // -1 on the mesh means that the material's value applies.
  return mesh.BlendMode != -1 ? mesh.BlendMode : mesh.Material->BlendMode;
}
int BlendParamOf(const MDL_MESH_RECORD& mesh) {
  return mesh.BlendParam != -1 ? mesh.BlendParam : mesh.Material->BlendParam;
}

bool TextureTransparent(const MDL_INSTANCE_RECORD* model, int index) {
  // A texture index outside the base's textures counts as not transparent.
  if (index < 0 || index >= model->Base->TextureCount) return false;
  const MDL_TEXTURE_RECORD& texture = model->Textures[index];
  // The first source that is set decides: the instance's override, its own graph, the base's
  // replacement, then the base texture.
  if (texture.OverrideSet) return texture.OverrideTransparent != 0;
  if (texture.OwnGraphSet) return texture.OwnTransparent != 0;
  const MDL_TEXTURE_BASE_RECORD& base = model->Base->Textures[index];
  if (base.ReplacementSet) return base.ReplacementTransparent != 0;
  return base.Transparent != 0;
}

bool IsOpaque(const MDL_INSTANCE_RECORD* model, const MDL_MESH_RECORD& mesh) {
  if (BlendModeOf(mesh) != 1 || BlendParamOf(mesh) != 255) return false;
  // With vertex colours in use, neither the material's diffuse alpha nor the colour scale is
  // consulted; the vertex alpha flag decides instead.
  if (mesh.Base->UseVertexDiffuse) {
    if (mesh.Base->VertexAlphaPresent) return false;
  } else {
    if (mesh.Material->Diffuse[3] != 1.0f) return false;
    if (mesh.DrawColourScaleActive && mesh.DrawColourScale[3] != 1.0f) return false;
  }
  // Exact comparison works for untouched values, since 1.0 times 1.0 stays exactly 1.0; an opacity
  // of 0.99 already makes the mesh semi-transparent.
  if (mesh.DrawOpacity != 1.0f) return false;
  if (mesh.Material->DiffuseLayerCount > 0 && TextureTransparent(model, mesh.Material->DiffuseTexture)) return false;
  return true;
}

}  // namespace

// Gives 1 for semi-transparent, 0 for opaque and -1 for a bad handle or mesh index.
int MDL_GetMeshSemiTransState(int modelHandle, int meshIndex) {
  MDL_INSTANCE_RECORD* model = MDL_GetInstanceRecord(modelHandle);
  if (model == nullptr || model->Base == nullptr || meshIndex < 0 || meshIndex >= model->Base->MeshCount) return -1;
  MDL_MESH_RECORD& mesh = model->Meshes[meshIndex];
  // The refresh must come before the cache test, because it clears SemiTransValid and renews the
  // Draw values that IsOpaque reads.
  if (MDL_IsChanged(mesh.DrawChange)) MDL_RefreshDrawState(nullptr, &mesh);
  if (!mesh.SemiTransValid) {
    mesh.SemiTrans = IsOpaque(model, mesh) ? 0 : 1;
    mesh.SemiTransValid = 1;
  }
  return mesh.SemiTrans;
}

}  // namespace ViRer
