// One Direct3D 9 filter pass: the front end's shader selection kept around
// it, the constants in group 1, and the two triangles drawn from the pass
// source into the pass destination with the filter's pixel shader.
#include <cstring>

#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/Windows/VrGraphFilterD3D9.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Constants.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Device.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_StateCache.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"

namespace ViRer {

namespace {

// The built quad's vertex: transformed position, diffuse and specular
// colour, two coordinate pairs (FVF 0x2C4, 40 bytes).
struct VERTEX_BLENDTEX_2D {
  float x, y, z, rhw;
  DWORD dif, spc;
  float u1, v1, u2, v2;
};
static_assert(sizeof(VERTEX_BLENDTEX_2D) == 40);

constexpr DWORD kQuadFVF = 0x2C4;
constexpr DWORD kCallerFVF = 0x844;  // transformed position, diffuse, eight pairs
constexpr UINT kCallerStride = 21 * sizeof(float);

IDirect3DBaseTexture9* BoundTexture(int handle) {
  if (const GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, 0)) {
    const GRAPHICS_D3D9_TEXTURE* texture = Filter_D3D9_GraphTexture(graph);
    return texture ? texture->Texture : nullptr;
  }
  if (const SHADOWMAP_HANDLE_RECORD* map = GetShadowMapRecord(handle, 0))
    return static_cast<IDirect3DBaseTexture9*>(map->Texture);
  return nullptr;
}

// The front end's pixel shader to use and shader textures as the device
// objects the user-shader preparation sets.
void TakeShaderSelection() {
  const SHADER_HANDLE_RECORD* pixel = GetShaderRecord(g_ShaderBindings.PixelShader, 0);
  GD3D9.UserShader.PixelShader = pixel ? static_cast<IDirect3DPixelShader9*>(pixel->Shader) : nullptr;
  for (int stage = 0; stage < D3D9_STAGE_NUM; ++stage)
    GD3D9.UserShader.Textures[stage] =
        stage < SHADER_TEXTURE_SLOT_COUNT ? BoundTexture(g_ShaderBindings.Textures[stage]) : nullptr;
}

// Where the pass draws: an intermediate pass at the source rectangle's
// place, which the next pass reads; otherwise at the destination position.
void PassOrigin(const GRAPH_FILTER_JOB* job, int* x, int* y) {
  const bool intermediate = FilterIntermediatePass(job);
  *x = intermediate ? job->SrcX1 : job->DestX;
  *y = intermediate ? job->SrcY1 : job->DestY;
}

void BuildQuad(const GRAPH_FILTER_JOB* job, int divisor, VERTEX_BLENDTEX_2D* quad) {
  int tw = 1, th = 1, dx = 0, dy = 0;
  GetGraphTextureSize(job->SourceHandle, &tw, &th);
  if (tw <= 0 || th <= 0) tw = th = 1;
  PassOrigin(job, &dx, &dy);
  int w = job->SrcX2 - job->SrcX1, h = job->SrcY2 - job->SrcY1;
  if (divisor > 1) w /= divisor, h /= divisor;
  const float x1 = float(dx) - 0.5f, y1 = float(dy) - 0.5f, x2 = float(dx + w) - 0.5f, y2 = float(dy + h) - 0.5f;
  // Divided, the coordinates cover the whole blocks of the output pixels,
  // so that each pixel reads its own divisor x divisor block.
  const int sx2 = divisor > 1 ? job->SrcX1 + w * divisor : job->SrcX2;
  const int sy2 = divisor > 1 ? job->SrcY1 + h * divisor : job->SrcY2;
  const float u1 = float(job->SrcX1) / float(tw), v1 = float(job->SrcY1) / float(th);
  const float u2 = float(sx2) / float(tw), v2 = float(sy2) / float(th);
  const float corners[4][4] = {{x1, y1, u1, v1}, {x2, y1, u2, v1}, {x1, y2, u1, v2}, {x2, y2, u2, v2}};
  for (int i = 0; i < 4; ++i)
    quad[i] = {corners[i][0], corners[i][1], 0.0f, 1.0f, 0xFFFFFFFFu, 0, corners[i][2], corners[i][3], 0.0f, 0.0f};
}

}  // namespace

void Filter_D3D9_SaveShaderSettings(FILTER_SHADER_SETTINGS_SAVE* save, int count) {
  save->VertexShader = g_ShaderBindings.VertexShader;
  save->PixelShader = g_ShaderBindings.PixelShader;
  save->Count = count < 1 ? 1 : count > 2 ? 2 : count;
  for (int i = 0; i < 2; ++i) save->Textures[i] = i < save->Count ? g_ShaderBindings.Textures[i] : 0;
}

void Filter_D3D9_RestoreShaderSettings(const FILTER_SHADER_SETTINGS_SAVE* save) {
  for (int i = 0; i < save->Count; ++i) BindGraphToShaderTexture(i, save->Textures[i] == 0 ? -1 : save->Textures[i]);
  SetVertexShaderToUse(save->VertexShader);
  SetPixelShaderToUse(save->PixelShader);
}

int Filter_D3D9_DrawPass(GRAPH_FILTER_JOB* job, int divisor, const float* vertices) {
  if (!Filter_D3D9_ValidSource(job->SourceHandle) || !Filter_D3D9_ValidDestination(job->DestHandle)) return -1;
  IDirect3DSurface9* target = Filter_D3D9_TargetSurface(job->DestHandle);
  if (!target) return -1;
  Graphics_D3D9_State_SetRenderTarget(target, 0);
  VERTEX_BLENDTEX_2D quad[4];
  if (!vertices) BuildQuad(job, divisor, quad);
  BindGraphToShaderTexture(0, job->SourceHandle);
  Graphics_Dispatch_FlushVertices(0);
  Graphics_D3D9_BeginScene();
  TakeShaderSelection();
  // No vertex shader: the positions are transformed already.
  Graphics_D3D9_PrepareUserShaderDraw(0, -1, 1, 1);
  Graphics_D3D9_State_SetFVF(vertices ? kCallerFVF : kQuadFVF);
  if (vertices)
    D3D9Dev_DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, kCallerStride);
  else
    D3D9Dev_DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(VERTEX_BLENDTEX_2D));
  ++g_GraphicsScreen.DrawCallCount;
  // The next pass reads what this one drew.
  const GRAPH_HANDLE_RECORD* destination = GetGraphRecord(job->DestHandle, 0);
  if (destination && destination->Source && destination->Source->Format.Drawable) {
    Graphics_D3D9_EndScene();
    Graphics_D3D9_ResolveRenderSurface(Filter_D3D9_GraphTexture(destination), 0);
  }
  return 0;
}

int Filter_D3D9_RunPass(GRAPH_FILTER_JOB* job, const FILTER_D3D9_PASS& pass) {
  if (!Graphics_Dispatch_IsDeviceReady()) return -1;
  const int shader = Filter_D3D9_FetchShader(pass.Entry);
  if (shader < 0) return -1;
  FILTER_SHADER_SETTINGS_SAVE save;
  Filter_D3D9_SaveShaderSettings(&save, pass.BindSecond ? 2 : 1);
  Graphics_D3D9_ShaderConstant_ApplyUseMask(&GD3D9.Constants, 3);
  if (pass.Count > 0) {
    Graphics_D3D9_ShaderConstant_SetValues(&GD3D9.Constants, D3D9_CONSTANT_PS_FLOAT, 1, 0, pass.Registers, pass.Count,
                                           1);
    if (g_FilterPassObservers.Constants) g_FilterPassObservers.Constants(job, pass.Registers, pass.Count);
  }
  SetPixelShaderToUse(shader);
  if (pass.BindSecond) BindGraphToShaderTexture(1, pass.SecondGraph);
  Filter_D3D9_DrawPass(job, pass.Divisor, pass.Vertices);
  Filter_D3D9_RestoreShaderSettings(&save);
  if (pass.Count > 0) Graphics_D3D9_ShaderConstant_Reset(&GD3D9.Constants, D3D9_CONSTANT_PS_FLOAT, 1, 0, pass.Count);
  return 0;
}

}  // namespace ViRer
