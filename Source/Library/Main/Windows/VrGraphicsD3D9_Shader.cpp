// The Direct3D 9 back end's shaders: the three packed texts expanded once,
// the library's 2D vertex shader, untextured, textured and mask pixel
// shaders made from pack 1's members, and the model shader variants.
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Shader.h"

#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"

namespace ViRer {

// The filter packs come with the image filters; until then they are empty.
D3D9_SHADER_PACK g_D3D9FilterCodePack = {nullptr, 0};
D3D9_SHADER_PACK g_D3D9FilterArchivePack = {nullptr, 0};

namespace {

constexpr const char* kSourceFile = "VrGraphicsD3D9_Shader";
// Short access to the shader state inside GD3D9, shared by all functions here.
GRAPHICS_D3D9_SHADER_STATE& V() { return GD3D9.Shader; }

// Decodes the text in place (once per process) and expands its LZ data into
// new tracked memory.  An empty pack gives no memory and succeeds.
bool Expand(D3D9_SHADER_PACK& pack, void** image, unsigned long long* size) {
  *image = nullptr;
  *size = 0;
  if (!pack.Text) return true;
  // Decoding overwrites the text itself, so a second pass would treat decoded bytes as Base64. The
  // flag is never cleared, even when the packs are released and unpacked again.
  if (!pack.Decoded) {
    pack.Decoded = 1;
    DecodeBase64Text(pack.Text, pack.Text);
  }
  // The first call, without a destination, only returns the expanded size; the second one writes
  // the data.
  int expanded = VRA_LZDecode(pack.Text, nullptr);
  if (expanded <= 0) return false;
  *image = AllocTrackedMemory(size_t(expanded), kSourceFile, __LINE__);
  if (!*image) return false;
  VRA_LZDecode(pack.Text, *image);
  *size = static_cast<unsigned long long>(expanded);
  return true;
}

// An empty pack counts as success but leaves the archive unopened, so users have to test Opened
// before looking for members.
bool OpenArchive(VRA_Archive* archive, void* image, unsigned long long size) {
  VRA_InitializeArchive(archive);
  return !image || VRA_OpenFromMemory(archive, image, size, nullptr, 0) == 0;
}

// Pack 2: 512 sizes, then the codes back to back from byte 1024; a table
// whose codes run past the image is refused.
bool ReadCodeTable(const BYTE* image, unsigned long long size) {
  std::memset(V().FilterCodes, 0, sizeof(V().FilterCodes));
  std::memset(V().FilterCodeSizes, 0, sizeof(V().FilterCodeSizes));
  if (!image) return true;
  // The size table alone takes two bytes per code, so a shorter image can't be read.
  if (size < 2 * D3D9_FILTER_CODE_NUM) return false;
  unsigned long long at = 2 * D3D9_FILTER_CODE_NUM;
  for (int i = 0; i < D3D9_FILTER_CODE_NUM; ++i) {
    // Sizes are stored low byte first: bytes 0x34 0x12 give 0x1234.
    std::uint16_t codeSize = std::uint16_t(image[2 * i] | (image[2 * i + 1] << 8));
    V().FilterCodeSizes[i] = codeSize;
    // An unused entry keeps a null code pointer and takes no room, so the position stays put.
    if (codeSize == 0) continue;
    if (at + codeSize > size) return false;
    // Points into the unpacked image without a copy, so the code is valid only until FreePacks
    // frees that image.
    V().FilterCodes[i] = image + at;
    at += codeSize;
  }
  return true;
}

// Closes the archives before freeing the images they read from, then clears the code table, whose
// pointers would otherwise lead into freed memory.
void FreePacks() {
  if (V().BaseArchive.Opened) VRA_TerminateArchive(&V().BaseArchive);
  if (V().FilterArchive.Opened) VRA_TerminateArchive(&V().FilterArchive);
  for (void*& image : V().PackImage) {
    FreeTrackedMemory(image);
    image = nullptr;
  }
  std::memset(V().FilterCodes, 0, sizeof(V().FilterCodes));
  std::memset(V().FilterCodeSizes, 0, sizeof(V().FilterCodeSizes));
}

// A member of pack 1 as whole tokens; false when absent or damaged.
bool ReadMember(const char* name, std::vector<DWORD>* words) {
  if (!V().BaseArchive.Opened) return false;
  const VRA_FileEntry* entry = VRA_FindEntryUtf8(&V().BaseArchive, name, std::strlen(name));
  const BYTE* image = VRA_GetMemoryImage(&V().BaseArchive);
  // Shader code is made of 4-byte tokens, so a size such as 14 is refused, as is anything under
  // three tokens.
  if (!entry || !image || entry->Size < 12 || entry->Size % 4 != 0) return false;
  words->assign(std::size_t(entry->Size / 4), 0);
  if (VRA_DecodeMember(entry, image + entry->Position, words->data()) != 0) return false;
  return words->back() == 0x0000FFFFu;  // the end token closes every blob
}

// 1 made, 0 absent, -1 refused by the device.
template <class Shader>
int CreateFromMember(const char* name, Shader** slot) {
  std::vector<DWORD> code;
  if (!ReadMember(name, &code)) return 0;
  int result;
  // The two device calls take different shader types, so only the branch that fits Shader is
  // compiled.
  if constexpr (std::is_same_v<Shader, IDirect3DVertexShader9>) {
    result = D3D9Dev_CreateVertexShader(code.data(), slot);
  } else {
    result = D3D9Dev_CreatePixelShader(code.data(), slot);
  }
  return result == D3D_OK ? 1 : -1;
}

// Fills 14 untextured slots (7 x 2) and 224 textured ones (4 x 7 x 2 x 2 x 2). A missing member
// leaves its slot null and is accepted; only a refusal by the device stops the work.
bool CreateBasePixelShaders() {
  char name[64];
  for (int recipe = 0; recipe < 7; ++recipe)
    for (int alpha = 0; alpha < 2; ++alpha) {
      // Recipe 3 with alpha 1 asks for "ps_nonetex_type3_ach1.pso".
      std::snprintf(name, sizeof(name), "ps_nonetex_type%d_ach%d.pso", recipe, alpha);
      if (CreateFromMember(name, &V().NoTexPixelShaders[recipe][alpha]) < 0) return false;
    }
  for (int blend = 0; blend < 4; ++blend)
    for (int recipe = 0; recipe < 7; ++recipe)
      for (int color = 0; color < 2; ++color)
        for (int talpha = 0; talpha < 2; ++talpha)
          for (int alpha = 0; alpha < 2; ++alpha) {
            std::snprintf(name, sizeof(name), "ps_blend%d_type%d_igcolor%d_igtalpha%d_ach%d.pso", blend, recipe, color,
                          talpha, alpha);
            if (CreateFromMember(name, &V().TexPixelShaders[blend][recipe][color][talpha][alpha]) < 0) return false;
          }
  return true;
}

// All nine mask shaders are required: one plain, plus a normal and a reversed one for each of four
// channels. Here a missing member fails just as a refused one does.
bool CreateMaskShaders() {
  if (CreateFromMember("ps_mask_blend.pso", &V().MaskPixelShader) != 1) return false;
  const char channels[4] = {'a', 'r', 'g', 'b'};
  char name[64];
  for (int c = 0; c < 4; ++c) {
    std::snprintf(name, sizeof(name), "ps_mask_blend_use_grhandle_ch%c.pso", channels[c]);
    if (CreateFromMember(name, &V().MaskChannelPixelShaders[c][0]) != 1) return false;
    std::snprintf(name, sizeof(name), "ps_mask_blend_use_grhandle_ch%c_reverse.pso", channels[c]);
    if (CreateFromMember(name, &V().MaskChannelPixelShaders[c][1]) != 1) return false;
  }
  return true;
}

// Fails the programmable path with its log line.
void NoShaders(const char16_t* reason) {
  if (reason) WriteLogUTF16LE(reason);
  g_GraphicsSystem.ShadersUsable = 0;
  WriteLogUTF16LE(u"プログラマブルシェーダーを使用しません\n");
}

// Clearing the pointer makes a second release of the same slot harmless.
template <class Object>
void ReleaseObject(Object*& object) {
  if (object) object->Release();
  object = nullptr;
}

bool AtLeast2(DWORD version) { return (version & 0xFFFF) >= 0x200; }

}  // namespace

// Unpacks all three packs or none. Once done, further calls return 1 at once; after a failure
// everything is freed and PackUnpacked stays 0, so a later call tries again.
int Graphics_D3D9_UnpackShaderPack() {
  if (V().PackUnpacked) return 1;
  if (!V().IndexTablesReady) Graphics_D3D9_Shader_FillIndexTables();
  unsigned long long sizes[3] = {};
  D3D9_SHADER_PACK* packs[3] = {&g_D3D9BaseShaderPack, &g_D3D9FilterCodePack, &g_D3D9FilterArchivePack};
  bool ok = true;
  for (int i = 0; i < 3 && ok; ++i) ok = Expand(*packs[i], &V().PackImage[i], &sizes[i]);
  ok = ok && OpenArchive(&V().BaseArchive, V().PackImage[0], sizes[0]);
  ok = ok && ReadCodeTable(static_cast<const BYTE*>(V().PackImage[1]), sizes[1]);
  ok = ok && OpenArchive(&V().FilterArchive, V().PackImage[2], sizes[2]);
  if (!ok) {
    FreePacks();
    return 0;
  }
  V().PackUnpacked = 1;
  return 1;
}

// Frees the unpacked data but not the shaders already made from it. The next unpacking repeats the
// LZ step only, as the texts remain decoded.
int Graphics_D3D9_ReleaseShaderPack() {
  FreePacks();
  V().PackUnpacked = 0;
  return 1;
}

// Always returns 1; the outcome is in ShadersUsable. Old shaders are released first, so that no
// slot is overwritten while it still holds a reference.
int Graphics_D3D9_Shader_Setup() {
  Graphics_D3D9_Shader_ReleaseAll();
  g_GraphicsSystem.ShadersUsable = 0;
  if (!AtLeast2(GD3D9.Caps.VertexShaderVersion) || !AtLeast2(GD3D9.Caps.PixelShaderVersion)) {
    NoShaders(nullptr);
  } else {
    // Set ahead of the attempts; NoShaders clears it again if one of them fails.
    g_GraphicsSystem.ShadersUsable = 1;
    if (!Graphics_D3D9_UnpackShaderPack()) {
      NoShaders(u"シェーダーコードを展開するメモリ領域の確保に失敗しました\n");
    } else if (CreateFromMember("Base2DVertexShader.vso", &V().Base2DVertexShader) < 0) {
      NoShaders(u"２Ｄ描画用基本頂点シェーダーオブジェクトの作成に失敗しました\n");
    } else if (!CreateBasePixelShaders()) {
      NoShaders(u"基本シェーダーオブジェクトの作成に失敗しました\n");
    } else if (!CreateMaskShaders()) {
      NoShaders(u"マスク処理用シェーダーオブジェクトの作成に失敗しました\n");
    } else {
      WriteLogUTF16LE(u"プログラマブルシェーダーを使用します\n");
    }
  }
  // Register 0 of each stage holds fixed values, and they are set even when the shaders are not
  // usable.
  static const float kVS0[4] = {0, 1, 0, 0}, kPS0[4] = {0, 0.5f, 1, 2};
  Graphics_D3D9_ShaderConstant_SetFloats(D3D9_CONSTANT_VS_FLOAT, 0, kVS0, 1);
  Graphics_D3D9_ShaderConstant_SetFloats(D3D9_CONSTANT_PS_FLOAT, 0, kPS0, 1);
  return 1;
}

// Succeeds only when shaders are usable and both variants are negative, meaning that none is asked
// for. The unnamed arguments have no influence.
int Graphics_D3D9_Shader_SelectModelShaders(int vertexVariant, int, int pixelVariant, int) {
  if (!g_GraphicsSystem.ShadersUsable) return 0;
  // No model shader code is supplied: a variant asked for cannot be made.
  return vertexVariant < 0 && pixelVariant < 0 ? 1 : 0;
}

// Without a device it returns before touching any slot. Otherwise the current shaders are reset
// first, so that none is still selected when its reference is given up.
int Graphics_D3D9_Shader_ReleaseAll() {
  if (!GD3D9.Device) return 0;
  Graphics_D3D9_State_ResetVertexShader(0);
  Graphics_D3D9_State_ResetPixelShader(0);
  ReleaseObject(V().Base2DVertexShader);
  for (auto& byRecipe : V().NoTexPixelShaders)
    for (auto*& shader : byRecipe) ReleaseObject(shader);
  for (auto& a : V().TexPixelShaders)
    for (auto& b : a)
      for (auto& c : b)
        for (auto& d : c)
          for (auto*& shader : d) ReleaseObject(shader);
  ReleaseObject(V().MaskPixelShader);
  for (auto& byChannel : V().MaskChannelPixelShaders)
    for (auto*& shader : byChannel) ReleaseObject(shader);
  return 0;
}

}  // namespace ViRer
