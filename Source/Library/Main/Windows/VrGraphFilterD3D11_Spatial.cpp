// The filters that read a neighbourhood on Direct3D 11: the two-pass
// Gaussian blur, the down-scale, the bicubic and Lanczos-3 resizes and the
// three-pass ambient occlusion.  Offsets are in texels of the pass source's
// texture, divided by its size.  Once its shader is loaded a body answers
// 0, whatever its pass drew.
#include <cmath>
#include <cstring>

#include "Source/Library/Main/VrMath.h"
#include "Source/Library/Main/Windows/VrGraphFilterD3D11.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Light.h"

namespace ViRer {

namespace {

// The pass source rectangle, after the layouts the shaders share: the
// shaders clamp their neighbours to it.
void SetSourceRect(const GRAPH_FILTER_JOB* job, int first) {
  // Fills one float4 register as left, top, right, bottom. The blur puts it at float 48 (c12) and
  // the down-scale at float 32 (c8), directly behind their own constants.
  const float rect[4] = {float(job->SrcX1), float(job->SrcY1), float(job->SrcX2), float(job->SrcY2)};
  Filter_D3D11_SetConstants(first, rect, 4);
}

// Below the horizontal pass's output, down to the bottom of the texture it
// went into, the last row of the pass source's rectangle is repeated, so
// that the vertical pass finds it there.
void FillRowsBelow(const GRAPH_FILTER_JOB* job) {
  int tw = 0, th = 0;
  if (Filter_D3D11_TextureSize(job->DestHandle, &tw, &th) != 0) return;
  const int w = job->SrcX2 - job->SrcX1, h = job->SrcY2 - job->SrcY1;
  const int dx = job->SrcX1, dy = job->SrcY1;  // an intermediate pass writes there
  // With the output already reaching the bottom edge there is no row left to fill.
  if (dy + h == th) return;
  // Finds graphs only; for a shadow map or the screen it gives null and the fill is skipped.
  const auto texture = [](int handle) -> const D3D11_IMAGE_TEXTURE* {
    const GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, 0);
    if (!graph || graph->DrawEntryCount <= 0 || !graph->DrawEntries[0].Texture) return nullptr;
    return static_cast<const D3D11_IMAGE_TEXTURE*>(graph->DrawEntries[0].Texture->BackEnd);
  };
  const D3D11_IMAGE_TEXTURE *from = texture(job->SourceHandle), *to = texture(job->DestHandle);
  if (!from || !to) return;
  // One source row is stretched over the whole gap. With a rectangle from row 0 to 100 in a
  // texture 128 high, row 99 fills rows 100 to 127.
  const RECT row{job->SrcX1, job->SrcY2 - 1, job->SrcX2, job->SrcY2};
  const RECT below{dx, dy + h, dx + w, th};
  Graphics_D3D11_TransferRect(from->Texture, from->View, &row, to->Texture, to->TargetView, &below, 0, 0, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
}

// Shared by both resizes, which differ in shader entry, step and offset table.
// Filter_D3D11_DrawPass itself works out a target of the source's size, so the output size reaches
// the draw only through the vertices built here.
int ResizePass(GRAPH_FILTER_JOB* job, int entry, int width, int height, float step, const float* offsets,
               int pairCount) {
  if (!GD3D11.Device) return -1;
  float tw = 0, th = 0;
  if (!Filter_PassSourceTextureSize(job, &tw, &th)) return -1;
  const int shader = Filter_D3D11_FetchShader(entry);
  if (shader < 0) return -1;
  const float c[4] = {tw, th, step / tw, 0.0f};
  Filter_D3D11_SetConstants(0, c, 4);
  Filter_D3D11_UpdateConstants();
  // Room for 84 floats in all; a longer offset table or a larger vertex in Filter_ResizeVertices
  // needs this enlarged.
  float vertices[4 * 21];
  Filter_ResizeVertices(width, height, 0.0f, tw, th, offsets, pairCount, vertices);
  // Bilinear filtering is off, so the shader weighs single texels and not ones already blended.
  Filter_D3D11_DrawPass(shader, job, 0, 1, -1, 0, vertices, -1, 0);
  return 0;
}

// 64 sample vectors in the upper half space, growing from about 0.1 to 1.
void SsaoKernel(float* out) {
  out[0] = -0.0791f, out[1] = 0.0577f, out[2] = 0.0203f, out[3] = 1.0f;
  for (int i = 1; i < 63; ++i) {
    // Squaring t crowds the samples near the centre: halfway, at i = 31, the length is about 0.32
    // and not 0.55.
    const float t = float(i) / 63.0f, length = 0.1f + 0.9f * t * t;
    // Since 37 is odd, i x 37 mod 64 does not repeat within the loop, so each sample gets its own
    // height: i = 1 gives 37 and z of about 0.55. z stays between 0.2 and 0.8, which keeps the
    // square root below real and the samples off the horizon.
    const float angle = float(i) * 2.399963f, z = 0.2f + 0.6f * float((i * 37) % 64) / 64.0f;
    const float ring = std::sqrt(1.0f - z * z);
    out[4 * i] = length * ring * std::cos(angle), out[4 * i + 1] = length * ring * std::sin(angle);
    out[4 * i + 2] = length * z, out[4 * i + 3] = 1.0f;
  }
  out[252] = -0.2304f, out[253] = 0.9245f, out[254] = 0.1928f, out[255] = 1.0f;
}

// Puts one column of the matrix into each register, so m[3][2] lands in out[11].
void TransposedInto(const MATRIX& m, float* out) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) out[4 * c + r] = m.m[r][c];
}

}  // namespace

int Filter_D3D11_Gauss(GRAPH_FILTER_JOB* job, int pixelWidth, float, const float* weights) {
  if (!GD3D11.Device) return -1;
  float tw = 0, th = 0;
  if (!Filter_PassSourceTextureSize(job, &tw, &th)) return -1;
  // Picks the smallest kernel that covers the width: up to 8, up to 16, and everything larger with
  // the third shader.
  const int shader = Filter_D3D11_FetchShader(pixelWidth <= 8 ? 0 : pixelWidth <= 16 ? 1 : 2);
  if (shader < 0) return -1;
  // Floats 0 to 15 are the weights and 16 to 47 the sixteen x, y offset pairs.
  float c[48];
  std::memcpy(c, weights, 16 * sizeof(float));
  for (int i = 0; i < 16; ++i) {
    const float k = Filter_GaussOffset(i);
    // Pass 0 steps along x only and pass 1 along y only, which splits the blur into two
    // one-dimensional ones. An offset of 1 texel in a texture 256 wide becomes 1 / 256.
    c[16 + 2 * i] = job->PassIndex == 0 ? k / tw : 0.0f;
    c[17 + 2 * i] = job->PassIndex == 0 ? 0.0f : k / th;
  }
  Filter_D3D11_SetConstants(0, c, 48);
  SetSourceRect(job, 48);
  Filter_D3D11_UpdateConstants();
  Filter_D3D11_DrawPass(shader, job, 1, 1, -1, 0, nullptr, -1, 0);
  // Only the vertical pass reads below the rectangle, so the fill is needed once, after the
  // horizontal one.
  if (job->PassIndex == 0) FillRowsBelow(job);
  return 0;
}

int Filter_D3D11_DownScale(GRAPH_FILTER_JOB* job, int divisor) {
  if (!GD3D11.Device || !GetGraphRecord(job->SourceHandle, 0)) return -1;
  float tw = 0, th = 0;
  if (!Filter_PassSourceTextureSize(job, &tw, &th)) return -1;
  // Any divisor other than 2 and 4 gets the shader for 8.
  const int shader = Filter_D3D11_FetchShader(divisor == 2 ? 13 : divisor == 4 ? 14 : 15);
  if (shader < 0) return -1;
  // Holds at most 16 taps of two floats. The rectangle goes to float 32 even when fewer taps are
  // used, so its register does not move.
  float c[32];
  const int taps = Filter_DownScaleTaps(divisor, c);
  for (int i = 0; i < taps; ++i) c[2 * i] /= tw, c[2 * i + 1] /= th;
  Filter_D3D11_SetConstants(0, c, 2 * taps);
  SetSourceRect(job, 32);
  Filter_D3D11_UpdateConstants();
  // The divisor shrinks the target: 640 x 480 with divisor 4 is drawn as 160 x 120.
  Filter_D3D11_DrawPass(shader, job, 1, divisor, -1, 0, nullptr, -1, 0);
  return 0;
}

int Filter_D3D11_Bicubic(GRAPH_FILTER_JOB* job, int width, int height) {
  return ResizePass(job, 43, width, height, 2.0f, kFilterBicubicOffsets, 8);
}

int Filter_D3D11_Lanczos3(GRAPH_FILTER_JOB* job, int width, int height) {
  return ResizePass(job, 44, width, height, 1.0f, kFilterLanczos3Offsets, 6);
}

// Called once per pass, with PassIndex choosing the shader from entries 45 to 47: occlusion from
// depth, its blur, then the mix with the colour graph. An index above 2 does nothing and counts as
// success.
int Filter_D3D11_Ssao(GRAPH_FILTER_JOB* job, int depthGraph, const float* params, int color, float blend,
                      int colorGraph) {
  if (!GD3D11.Device) return -1;
  if (job->PassIndex > 2) return 0;
  float tw = 0, th = 0;
  if (!Filter_PassSourceTextureSize(job, &tw, &th)) return -1;
  const int shader = Filter_D3D11_FetchShader(45 + job->PassIndex);
  if (shader < 0) return -1;
  if (job->PassIndex == 0) {
    // Layout in floats: parameters 0 to 3, clip distances and texture size 4 to 7, projection from
    // 8, its inverse from 24, and 64 sample vectors from 40, together 296.
    static float c[296];
    const MATRIX& projection = g_D3D11FixedFunction.ProjectionMatrix;
    // The camera's clip distances, as the perspective projection holds them.
    const float m22 = projection.m[2][2], m32 = projection.m[3][2];
    // With m22 = 1.01 and m32 = -1.01 this gives near 1 and far 101. The two tests avoid a
    // division by zero and yield 0 instead.
    const float nearZ = m22 != 0.0f ? -m32 / m22 : 0.0f, farZ = m22 != 1.0f ? m32 / (1.0f - m22) : 0.0f;
    for (int i = 0; i < 4; ++i) c[i] = params[i];
    c[4] = nearZ, c[5] = farZ, c[6] = tw, c[7] = th;
    MATRIX inverse{};
    InvertMatrix4(&inverse, &projection);
    TransposedInto(projection, c + 8);
    TransposedInto(inverse, c + 24);
    SsaoKernel(c + 40);
    Filter_D3D11_SetConstants(0, c, 296);
    Filter_D3D11_UpdateConstants();
    // The depth of the depth graph is the second texture, and the noise graph is the third, set to
    // wrap so that it can repeat across the picture.
    Filter_D3D11_DrawPass(shader, job, 0, 1, depthGraph, 1, nullptr, GetSSAONoiseGraph(), 1);
    return 0;
  }
  if (job->PassIndex == 1) {
    const float c[8] = {0.1f, 0.0f, 0.0f, 0.0f, tw, th, 0.0f, 0.0f};
    Filter_D3D11_SetConstants(0, c, 8);
    Filter_D3D11_UpdateConstants();
    // Reads depth again but takes no noise texture.
    Filter_D3D11_DrawPass(shader, job, 0, 1, depthGraph, 1, nullptr, -1, 0);
    return 0;
  }
  int r = 0, g = 0, b = 0;
  // Splits the packed colour into 0 to 255 channels, which are scaled to 0 to 1 for the shader: 51
  // becomes 0.2.
  SplitScreenColor(DWORD(color), &r, &g, &b);
  const float c[8] = {float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, 0.0f, blend, 0.0f, 0.0f, 0.0f};
  Filter_D3D11_SetConstants(0, c, 8);
  Filter_D3D11_UpdateConstants();
  // The second texture is now the colour graph, read through its colour view and not its depth.
  Filter_D3D11_DrawPass(shader, job, 0, 1, colorGraph, 0, nullptr, -1, 0);
  return 0;
}

}  // namespace ViRer
