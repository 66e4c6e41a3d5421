// The shader packs: unpacking the base pack, its code table, and the
// standard shader objects made from it.
#include "Source/Library/Main/VrArchive_.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Light.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"

namespace ViRer {

namespace {

constexpr const char* kSourceFile = "..\\..\\..\\..\\..\\Source\\Library\\Main\\Windows\\VrGraphicsD3D11";

// A run of the base code table with its objects and failure text.
struct ShaderGroup {
  // Index into GD3D11.BaseShaderCode; entry first + k makes objects[k].
  int first;
  int count;
  bool vertex;
  // Points at the GD3D11 fields themselves, as void* so that vertex and pixel shaders fit one
  // table; the vertex flag decides the cast back.
  void** objects;
  const char16_t* failure;
};

// The runs join without gaps: 21 + 224 = 245 starts the next one, and the last ends at 258.
// Creation and release both walk this table, so a group added here is released as well.
const ShaderGroup* BaseGroups(int* count) {
  static const char16_t* const kMaskText = u"マスク処理用のピクセルシェーダーオブジェクト No.%d の作成に失敗しました";
  static const char16_t* const kInvMaskText =
      u"反転効果マスク処理用のピクセルシェーダーオブジェクト No.%d の作成に失敗しました";
  static const ShaderGroup kGroups[] = {
      {0, 7, true, reinterpret_cast<void**>(GD3D11.BaseVertexShader),
       u"標準描画用の複雑な処理を行わない頂点シェーダーオブジェクト No.%d の作成に失敗しました"},
      {7, 14, false, reinterpret_cast<void**>(GD3D11.NoTexPixelShader),
       u"固定機能パイプライン互換のピクセルシェーダーオブジェクト( テクスチャなし ) No.%d の作成に失敗しました"},
      {21, 224, false, reinterpret_cast<void**>(GD3D11.TexPixelShader),
       u"固定機能パイプライン互換のピクセルシェーダーオブジェクト( テクスチャあり ) No.%d の作成に失敗しました"},
      {245, 1, false, reinterpret_cast<void**>(&GD3D11.MaskPixelShader), kMaskText},
      {246, 1, false, reinterpret_cast<void**>(&GD3D11.InvMaskPixelShader), kInvMaskText},
      {247, 4, false, reinterpret_cast<void**>(GD3D11.MaskPixelShaders), kMaskText},
      {251, 4, false, reinterpret_cast<void**>(GD3D11.InvMaskPixelShaders), kInvMaskText},
      {255, 1, true, reinterpret_cast<void**>(&GD3D11.TransferVertexShader),
       u"単純転送用の頂点シェーダーオブジェクト No.%d の作成に失敗しました"},
      {256, 1, true, reinterpret_cast<void**>(&GD3D11.Transfer8VertexShader),
       u"テクスチャ座標8個の単純転送用の頂点シェーダーオブジェクト No.%d の作成に失敗しました"},
      {257, 1, false, reinterpret_cast<void**>(&GD3D11.TransferPixelShader),
       u"単純転送用のピクセルシェーダーオブジェクト No.%d の作成に失敗しました"},
  };
  *count = int(sizeof(kGroups) / sizeof(kGroups[0]));
  return kGroups;
}

// Decodes the pack's text in place (once) and expands its LZ data into new
// tracked memory; null when memory runs out or the data is damaged.
void* UnpackPack(D3D11_SHADER_PACK& pack, unsigned long long* size) {
  // The decoded bytes overwrite the text, so a second pass would read binary data as Base64. The
  // mark outlives the expanded memory, and unpacking again after a free goes straight to the
  // expansion.
  if (!pack.Decoded) {
    pack.Decoded = 1;
    DecodeBase64Text(pack.Text, pack.Text);
  }
  // Without a destination the call serves to learn the expanded size, which the allocation needs;
  // the second call writes the data.
  int expanded = VRA_LZDecode(pack.Text, nullptr);
  if (expanded <= 0) return nullptr;
  void* memory = AllocTrackedMemory(size_t(expanded), kSourceFile, __LINE__);
  if (!memory) return nullptr;
  VRA_LZDecode(pack.Text, memory);
  *size = static_cast<unsigned long long>(expanded);
  return memory;
}

// Returns 0, or -(k + 1) for the entry that failed, so that a failure at entry 0 differs from
// success. Failing at k = 4 gives -5, and ~(-5) is 4 again for the log text.
template <class Object>
int CreateShaderRun(const D3D11_SHADER_CODE* codes, Object** objects, int count, bool vertex) {
  for (int k = 0; k < count; ++k) {
    int result;
    if (vertex)
      result = D3D11Dev_CreateVertexShader(codes[k].Code, SIZE_T(codes[k].Size), nullptr,
                                           reinterpret_cast<ID3D11VertexShader**>(&objects[k]));
    else
      result = D3D11Dev_CreatePixelShader(codes[k].Code, SIZE_T(codes[k].Size), nullptr,
                                          reinterpret_cast<ID3D11PixelShader**>(&objects[k]));
    // Objects made before the failure stay in the array; the release functions find them there.
    if (result != S_OK) return -(k + 1);
  }
  return 0;
}

// Frees an unpacked pack and forgets its code table.
void FreeCodeTable(void** memory, D3D11_SHADER_CODE* table, int count, int* unpacked) {
  FreeTrackedMemory(*memory);
  *memory = nullptr;
  // The entries point into the block just freed, so they have to go with it.
  for (int k = 0; k < count; ++k) table[k] = D3D11_SHADER_CODE{};
  *unpacked = 0;
}

// Unpacks a pack with a code table once: the unpacked mark is tested under
// the graph handle type's lock (when that type is registered), so two
// threads unpack once.  1, or 0 when memory runs out or the pack is damaged.
int UnpackOnDemand(D3D11_SHADER_PACK& pack, int* unpacked, void** memory, D3D11_SHADER_CODE* table, int count) {
  HandleTypeManager& graphs = HandleTypeManagerTable[GRAPH_HANDLE_TYPE];
  // Read once, so that Leave matches Enter even if the flag changes in between.
  const bool locked = graphs.InitializeFlag != 0;
  if (locked) LibCriticalSection_Enter(&graphs.CriticalSection, kSourceFile, __LINE__);
  int result = 1;
  // A thread that waited for the lock finds the mark set here and returns 1 without unpacking
  // again.
  if (!*unpacked) {
    unsigned long long size = 0;
    void* block = UnpackPack(pack, &size);
    // The block is handed over and marked only after indexing succeeds; the table then points into
    // it, so it must live as long as the table.
    if (block && Graphics_D3D11_IndexShaderCode(block, size, table, count) == 0) {
      *memory = block;
      *unpacked = 1;
    } else {
      FreeTrackedMemory(block);
      result = 0;
    }
  }
  if (locked) LibCriticalSection_Leave(&graphs.CriticalSection);
  return result;
}

// Numbers every non-rising sequence of `length` values below `levels` in the
// order of nested loops (the first value outermost, each from 0 to the one
// before it); stores the number at the packed index and the sequence.
template <std::size_t N, std::size_t M>
void NumberSequences(int length, int levels, int base, short* numbers, int tableSize, signed char (&sequences)[N][M],
                     int typeOfLevel(int)) {
  // Indices whose digits rise are not visited by the walk and keep -1.
  for (int i = 0; i < tableSize; ++i) numbers[i] = -1;
  int values[6] = {}, next = 0;
  // Walks the sequences as an odometer over non-rising values.
  while (true) {
    // Packs the values as digits of a number, the first one highest: {2, 1, 0} in base 4 is 2 * 16
    // + 1 * 4 + 0 = 36.
    int index = 0;
    for (int k = 0; k < length; ++k) index = index * base + values[k];
    numbers[index] = short(next);
    for (int k = 0; k < length; ++k) sequences[next][k] = static_cast<signed char>(typeOfLevel(values[k]));
    ++next;
    // Searches from the right for a digit that can still grow; the first may reach levels - 1, the
    // others their left neighbour. After {2, 1, 1} the last digit is at its limit, the middle one
    // becomes 2 and the rest restart at 0, giving {2, 2, 0}.
    int k = length - 1;
    while (k >= 0 && values[k] == (k == 0 ? levels - 1 : values[k - 1])) --k;
    if (k < 0) break;
    ++values[k];
    for (int j = k + 1; j < length; ++j) values[j] = 0;
  }
}

int SameType(int type) { return type; }
// Picks the type that represents a class in the stored sequences; ClassOfType leads back from it
// to the same class.
int ClassAsType(int level) { return level == 2 ? 3 : level; }
// Types 1 and 2 share class 1. The mapping keeps the order, so a non-rising list of types gives a
// non-rising list of classes: {3, 2, 1} becomes {2, 1, 1}.
int ClassOfType(int type) { return type == 3 ? 2 : type > 0 ? 1 : 0; }

// Guards the lookups: a list that passes packs to an index inside the tables and to an entry that
// was numbered, not to -1.
bool NonRising(const int* types, int count) {
  for (int i = 0; i < count; ++i)
    if (types[i] < 0 || types[i] > 3 || (i > 0 && types[i] > types[i - 1])) return false;
  return true;
}

}  // namespace

// Each lookup calls this first, so no set-up order is needed; after the first run it returns at
// the mark.
void Graphics_D3D11_BuildLightCombinationTables() {
  if (GD3D11.LightTablesReady) return;
  // The table sizes are base to the power of length: 4^6 = 4096, 4^3 = 64 and 3^3 = 27. The walks
  // number 84, 20 and 10 sequences, the factors that the shader choice multiplies by.
  NumberSequences(6, 4, 4, GD3D11.SixLightNumber, 4096, GD3D11.SixLightTypes, &SameType);
  NumberSequences(3, 4, 4, GD3D11.ThreeLightNumber, 64, GD3D11.ThreeLightTypes, &SameType);
  NumberSequences(3, 3, 3, GD3D11.ThreeLightClassNumber, 27, GD3D11.ThreeLightClassTypes, &ClassAsType);
  GD3D11.LightTablesReady = 1;
}

// Gives -1 for a rising or out-of-range list. {1, 1, 0, 0, 0, 0} packs to 1024 + 256 = 1280 and is
// sequence 2, after all zeros and a single 1.
int Graphics_D3D11_SixLightCombination(const int types[6]) {
  if (!NonRising(types, 6)) return -1;
  Graphics_D3D11_BuildLightCombinationTables();
  int index = 0;
  for (int i = 0; i < 6; ++i) index = index * 4 + types[i];
  return GD3D11.SixLightNumber[index];
}

// Reads the first three types only, so a list of six may be passed. {2, 1, 0} packs to 36, which
// is number 5.
int Graphics_D3D11_ThreeLightCombination(const int types[3]) {
  if (!NonRising(types, 3)) return -1;
  Graphics_D3D11_BuildLightCombinationTables();
  return GD3D11.ThreeLightNumber[types[0] * 16 + types[1] * 4 + types[2]];
}

// {3, 2, 0} has the classes 2, 1, 0, packs to 2 * 9 + 1 * 3 = 21 and gives number 5.
int Graphics_D3D11_ThreeLightClassCombination(const int types[3]) {
  if (!NonRising(types, 3)) return -1;
  Graphics_D3D11_BuildLightCombinationTables();
  return GD3D11.ThreeLightClassNumber[ClassOfType(types[0]) * 9 + ClassOfType(types[1]) * 3 + ClassOfType(types[2])];
}

// The pack starts with n sizes of two bytes, low byte first, followed by the codes back to back.
// With n = 3 and sizes 10, 0 and 6, the codes start at byte 6: entry 0 is at 6, entry 1 is null
// and entry 2 is at 16. Nothing is copied.
int Graphics_D3D11_IndexShaderCode(const void* pack, unsigned long long packSize, D3D11_SHADER_CODE* table, int n) {
  const BYTE* bytes = static_cast<const BYTE*>(pack);
  unsigned long long at = 2ull * unsigned(n);
  if (at > packSize) return -1;
  for (int k = 0; k < n; ++k) {
    unsigned size = unsigned(bytes[2 * k]) | (unsigned(bytes[2 * k + 1]) << 8);
    // Tested before the entry is stored, so that no entry reaches past the end of the pack.
    if (at + size > packSize) return -1;
    table[k].Code = size ? bytes + at : nullptr;
    table[k].Size = int(size);
    at += size;
  }
  return 0;
}

int Graphics_D3D11_UnpackBaseShaderCode() {
  if (GD3D11.BaseShaderUnpacked) return 1;
  Graphics_D3D11_BuildLightCombinationTables();
  unsigned long long size = 0, archiveSize = 0;
  void* memory = UnpackPack(g_D3D11BaseShaderPack, &size);
  if (!memory) return 0;
  void* archive = UnpackPack(g_D3D11FilterShaderArchive, &archiveSize);
  VRA_InitializeArchive(&GD3D11.FilterArchive);
  // The order matters: a missing archive skips both calls, and the archive is opened only after
  // the code table proved sound. GD3D11 takes over the two blocks after all steps succeed, so a
  // failure can free both here.
  if (!archive || Graphics_D3D11_IndexShaderCode(memory, size, GD3D11.BaseShaderCode, D3D11_BASE_SHADER_COUNT) != 0 ||
      VRA_OpenFromMemory(&GD3D11.FilterArchive, archive, archiveSize, nullptr, 0) != 0) {
    FreeTrackedMemory(archive);
    FreeTrackedMemory(memory);
    return 0;
  }
  GD3D11.BaseShaderMemory = memory;
  GD3D11.FilterArchiveImage = archive;
  GD3D11.BaseShaderUnpacked = 1;
  return 1;
}

int Graphics_D3D11_FreeBaseShaderCode() {
  // The archive reads from the image in memory, so it is closed before the image is freed.
  if (GD3D11.FilterArchive.Opened) VRA_TerminateArchive(&GD3D11.FilterArchive);
  FreeTrackedMemory(GD3D11.FilterArchiveImage);
  GD3D11.FilterArchiveImage = nullptr;
  FreeCodeTable(&GD3D11.BaseShaderMemory, GD3D11.BaseShaderCode, D3D11_BASE_SHADER_COUNT, &GD3D11.BaseShaderUnpacked);
  return 1;
}

// The model pack is unpacked once, under the graph type's lock, since a
// loader thread may ask for model shaders.
int Graphics_D3D11_UnpackModelShaderCode() {
  return UnpackOnDemand(g_D3D11ModelShaderPack, &GD3D11.ModelShaderUnpacked, &GD3D11.ModelShaderMemory,
                        GD3D11.ModelShaderCode, D3D11_MODEL_SHADER_COUNT);
}

// Slots 2 to 49 and 572 to 1591 hold vertex shaders. ModelShader stores plain void pointers, so
// the release loop depends on these ranges for the right cast; they must follow the layout of the
// pack.
bool Graphics_D3D11_ModelShaderIsVertex(int slot) {
  return (slot >= 2 && slot < 50) || (slot >= 572 && slot < 1592);
}

int Graphics_D3D11_FreeModelShaderCode() {
  FreeCodeTable(&GD3D11.ModelShaderMemory, GD3D11.ModelShaderCode, D3D11_MODEL_SHADER_COUNT,
                &GD3D11.ModelShaderUnpacked);
  return 1;
}

int Graphics_D3D11_CreateVertexShaders(const D3D11_SHADER_CODE* codes, ID3D11VertexShader** objects, int count) {
  return CreateShaderRun(codes, objects, count, true);
}

int Graphics_D3D11_CreatePixelShaders(const D3D11_SHADER_CODE* codes, ID3D11PixelShader** objects, int count) {
  return CreateShaderRun(codes, objects, count, false);
}

// Releasing first lets this run again without overwriting live objects. ShadersUsable is raised at
// the start and lowered on either failure; objects of groups already made stay until the next
// release.
int Graphics_D3D11_ShaderObjects_Create() {
  Graphics_D3D11_ShaderObjects_ReleaseAll();
  WriteLogUTF16LE(u"シェーダーコード関係の初期化.... ");
  g_GraphicsSystem.ShadersUsable = 1;
  if (!Graphics_D3D11_UnpackBaseShaderCode()) {
    WriteLogUTF16LE(u"シェーダーコードを展開するメモリ領域の確保に失敗しました\n");
    g_GraphicsSystem.ShadersUsable = 0;
    return -1;
  }
  int groupCount = 0;
  const ShaderGroup* groups = BaseGroups(&groupCount);
  for (int g = 0; g < groupCount; ++g) {
    const ShaderGroup& group = groups[g];
    int result = CreateShaderRun(&GD3D11.BaseShaderCode[group.first], group.objects, group.count, group.vertex);
    if (result < 0) {
      WriteLogFmtW(group.failure, ~result);
      g_GraphicsSystem.ShadersUsable = 0;
      return -1;
    }
  }
  WriteLogUTF16LE(u"成功\n");
  return 0;
}

// Releases the standard 3D objects made so far (groups 0, 2, 3 and 4 hold
// vertex shaders, the others pixel shaders).
static void ReleaseNormal3DShaders() {
  for (int g = 0; g < D3D11_NORMAL3D_GROUP_COUNT; ++g) {
    bool vertex = g == 0 || g == 2 || g == 3 || g == 4;
    for (int k = 0; k < D3D11_NORMAL3D_GROUPS[g].Count; ++k) {
      // A reference to the slot, so that it can be emptied after the release. Null means not made
      // yet, which is what Normal3DDraw_Setup tests before creating a shader.
      void*& object = GD3D11.Normal3DShader[D3D11_NORMAL3D_GROUPS[g].First + k];
      if (!object) continue;
      if (vertex)
        D3D11VertexShader_Release(static_cast<ID3D11VertexShader*>(object));
      else
        D3D11PixelShader_Release(static_cast<ID3D11PixelShader*>(object));
      object = nullptr;
    }
  }
}

// Does nothing and returns -1 without a device. Every slot is emptied after its release, so a
// second call finds nothing to release twice.
int Graphics_D3D11_ShaderObjects_ReleaseAll() {
  if (!GD3D11.Device) return -1;
  Graphics_D3D11_State_SetPrimitiveTopology(0);
  // Unbinds through the cache, so that the cached pointer does not outlive the shader released
  // below.
  if (GD3D11.State.PixelShader || GD3D11.State.ForceRefresh) Graphics_D3D11_State_SetPixelShader(nullptr, 0);
  int groupCount = 0;
  const ShaderGroup* groups = BaseGroups(&groupCount);
  for (int g = 0; g < groupCount; ++g) {
    for (int k = 0; k < groups[g].count; ++k) {
      void*& object = groups[g].objects[k];
      if (!object) continue;
      if (groups[g].vertex)
        D3D11VertexShader_Release(static_cast<ID3D11VertexShader*>(object));
      else
        D3D11PixelShader_Release(static_cast<ID3D11PixelShader*>(object));
      object = nullptr;
    }
  }
  ReleaseNormal3DShaders();
  for (ID3D11VertexShader*& shader : GD3D11.ModelVertexShader) {
    if (shader) D3D11VertexShader_Release(shader);
    shader = nullptr;
  }
  for (int slot = 0; slot < D3D11_MODEL_SHADER_COUNT; ++slot) {
    void*& object = GD3D11.ModelShader[slot];
    if (!object) continue;
    if (Graphics_D3D11_ModelShaderIsVertex(slot))
      D3D11VertexShader_Release(static_cast<ID3D11VertexShader*>(object));
    else
      D3D11PixelShader_Release(static_cast<ID3D11PixelShader*>(object));
    object = nullptr;
  }
  return 0;
}

}  // namespace ViRer

namespace ViRer {

// Normal3DDraw_Setup fills in lighting, fog, light types, shadow use and shader kind. It only
// reads the others, such as AlphaTest, TextureSet and BlendMode, so they must be set before it
// runs.
D3D11_NORMAL3D_INPUTS g_D3D11Normal3DInputs;

// First entry and count per group, without gaps. The counts are products of the variants: 2352 is
// 2 alpha tests * 7 kinds * 84 light combinations * 2 shadow states, and 160 is 20 * 4 fog modes *
// 2.
const D3D11_SHADER_RUN D3D11_NORMAL3D_GROUPS[D3D11_NORMAL3D_GROUP_COUNT] = {
    {0, 8}, {8, 2352}, {2360, 2}, {2362, 4}, {2366, 160}, {2526, 2}, {2528, 14}, {2542, 280},
};

namespace {

// The values index D3D11_NORMAL3D_GROUPS, and ReleaseNormal3DShaders names the vertex groups by
// number, so all three must keep the same order.
enum Normal3DGroup {
  kPixelLitVertex,
  kPixelLitPixel,
  kShadowDrawVertex,
  kUnlitVertex,
  kVertexLitVertex,
  kShadowDrawPixel,
  kUnlitPixel,
  kVertexLitPixel,
};

int Entry(Normal3DGroup group, int variant) { return D3D11_NORMAL3D_GROUPS[group].First + variant; }
// Combinations without code have size 0 in the pack. The table is filled by unpacking, which has
// to come first.
bool HasCode(int entry) { return GD3D11.Normal3DShaderCode[entry].Size > 0; }

}  // namespace

// Gives the two table entries for a draw, or -1 with the outputs untouched when an input is out of
// range. Shadow map drawing comes first and ignores lighting and fog, then unlit drawing, then the
// lit cases; fog switched off counts as mode 0.
int Graphics_D3D11_Normal3D_ChooseShaders(const D3D11_NORMAL3D_INPUTS& in, int* vertexEntry, int* pixelEntry) {
  if (in.FogMode < 0 || in.FogMode > 3 || in.ShaderKind < 0 || in.ShaderKind > 6 || in.AlphaTest < 0 ||
      in.AlphaTest > 1)
    return -1;
  int alpha = in.AlphaTest, kind = in.ShaderKind, shadow = in.ShadowMapsInUse ? 1 : 0;
  int fog = in.FogEnable ? in.FogMode : 0;
  if (in.ShadowMapDraw) {
    *vertexEntry = Entry(kShadowDrawVertex, 0);
    *pixelEntry = Entry(kShadowDrawPixel, alpha);
    return 0;
  }
  if (!in.Lighting) {
    *vertexEntry = Entry(kUnlitVertex, fog);
    *pixelEntry = Entry(kUnlitPixel, alpha + 2 * kind);
    return 0;
  }
  // Also validates the list: once six types pass, their first three pass too, and the lookups
  // further down cannot give -1.
  int six = Graphics_D3D11_SixLightCombination(in.LightTypes);
  if (six < 0) return -1;
  int inUse = 0;
  for (int type : in.LightTypes) inUse += type != 0;
  // More than three lights need per-pixel lighting. Where the pack has no code for one of the
  // pair, the choice falls through to the vertex-lit shaders, which see the first three lights.
  if (inUse > 3) {
    int vertex = Entry(kPixelLitVertex, fog + 4 * shadow);
    // The variant is a mixed-radix number. Alpha test 1, kind 2, light combination 4 and shadows
    // in use give 1 + 4 + 56 + 1176 = 1237, hence entry 8 + 1237 = 1245.
    int pixel = Entry(kPixelLitPixel, alpha + 2 * kind + 14 * six + 1176 * shadow);
    if (HasCode(vertex) && HasCode(pixel)) {
      *vertexEntry = vertex;
      *pixelEntry = pixel;
      return 0;
    }
  }
  // The vertex shader tells all types apart, the pixel shader only their classes. Types {2, 1, 0}
  // with fog mode 1 and the rest 0 give vertex entry 2366 + 5 + 20 = 2391 and pixel entry 2542 +
  // 14 * 2 = 2570.
  int three = Graphics_D3D11_ThreeLightCombination(in.LightTypes);
  int classes = Graphics_D3D11_ThreeLightClassCombination(in.LightTypes);
  *vertexEntry = Entry(kVertexLitVertex, three + 20 * fog + 80 * shadow);
  *pixelEntry = Entry(kVertexLitPixel, alpha + 2 * kind + 14 * classes + 140 * shadow);
  return 0;
}

int Graphics_D3D11_Normal3D_ShaderKind(const D3D11_NORMAL3D_INPUTS& in) {
  // Mode 3 reads row 16. Mode 0 reads row 1 for a texture with its alpha channel in use, otherwise
  // row 14 for copy blending, otherwise row 0. Rows outside the table give kind 0.
  int row = in.BlendMode == 3 ? 16 : in.BlendMode;
  if (in.BlendMode == 0) row = in.TextureSet && in.UseAlphaChannel == 1 ? 1 : in.CopyBlend ? 14 : 0;
  if (row < 0 || row >= 33) return 0;
  return D3D11_BLEND_MODE_TABLE[row][0];
}

namespace {

// Word 15 of the 2D pixel constants: texture alpha read as 1.  Only a
// change marks the buffer.
void SetIgnoreTextureAlpha(int ignore) {
  D3D11_CONSTANT_BUFFER* pixel = GD3D11.ConstantBuffers[4];
  // 64 bytes are sixteen words, the least that contains word 15.
  if (!pixel || !pixel->Data || pixel->Size < 64) return;
  float* word = static_cast<float*>(pixel->Data) + 15;
  float value = ignore ? 1.0f : 0.0f;
  if (*word == value) return;
  *word = value;
  pixel->Changed = 1;
}

}  // namespace

// The standard 3D pack is unpacked once, under the graph type's lock, since
// a loader thread may draw the first 3D picture.
int Graphics_D3D11_UnpackNormal3DShaderCode() {
  if (GD3D11.Normal3DShaderUnpacked) return 1;
  return UnpackOnDemand(g_D3D11Normal3DShaderPack, &GD3D11.Normal3DShaderUnpacked, &GD3D11.Normal3DShaderMemory,
                        GD3D11.Normal3DShaderCode, D3D11_NORMAL3D_SHADER_COUNT);
}

int Graphics_D3D11_FreeNormal3DShaderCode() {
  FreeCodeTable(&GD3D11.Normal3DShaderMemory, GD3D11.Normal3DShaderCode, D3D11_NORMAL3D_SHADER_COUNT,
                &GD3D11.Normal3DShaderUnpacked);
  return 1;
}

int Graphics_D3D11_Shader_Normal3DDraw_Setup() {
  if (!Graphics_D3D11_UnpackNormal3DShaderCode()) return 0;
  D3D11_NORMAL3D_INPUTS& inputs = g_D3D11Normal3DInputs;
  const D3D11_FIXED_FUNCTION_STATE& fixed = g_D3D11FixedFunction;
  inputs.Lighting = fixed.Lighting;
  inputs.FogEnable = fixed.FogEnable;
  inputs.FogMode = fixed.FogMode;
  // A disabled light counts as type 0. The resulting list has to be non-rising, or ChooseShaders
  // refuses it and this function returns 0.
  for (int i = 0; i < 6; ++i) inputs.LightTypes[i] = fixed.LightEnabled[i] ? fixed.Lights[i].Type : 0;
  inputs.ShadowMapsInUse = g_ShaderBindings.ShadowMapsInUse != 0;
  SetIgnoreTextureAlpha(!inputs.UseAlphaChannel && !inputs.UseTransColor && !GD3D11.State.DepthStencilDesc.DepthEnable);
  // Has to precede the choice, which reads ShaderKind.
  inputs.ShaderKind = Graphics_D3D11_Normal3D_ShaderKind(inputs);
  int vertex = 0, pixel = 0;
  if (Graphics_D3D11_Normal3D_ChooseShaders(g_D3D11Normal3DInputs, &vertex, &pixel) != 0) return 0;
  // A reference into the object table: a shader is created on its first use and found there by
  // later draws.
  void*& vertexShader = GD3D11.Normal3DShader[vertex];
  if (!vertexShader && CreateShaderRun(&GD3D11.Normal3DShaderCode[vertex], &vertexShader, 1, true) != 0) {
    WriteLogUTF16LE(u"Graphics_D3D11_Shader_Normal3DDraw_Setup で頂点シェーダーの作成に失敗しました\n");
    return 0;
  }
  Graphics_D3D11_State_SetVertexShader(static_cast<ID3D11VertexShader*>(vertexShader), 0);
  Graphics_D3D11_State_SetGeometryShader(nullptr);
  void*& pixelShader = GD3D11.Normal3DShader[pixel];
  if (!pixelShader && CreateShaderRun(&GD3D11.Normal3DShaderCode[pixel], &pixelShader, 1, false) != 0) {
    WriteLogUTF16LE(u"Graphics_D3D11_Shader_Normal3DDraw_Setup でピクセルシェーダーの作成に失敗しました\n");
    return 0;
  }
  Graphics_D3D11_State_SetPixelShader(static_cast<ID3D11PixelShader*>(pixelShader), 0);
  return 1;
}

}  // namespace ViRer
