// The filters that read a neighbourhood on Direct3D 9: the two-pass
// Gaussian blur, the down-scale and the bicubic and Lanczos-3 resizes.
// Offsets are in texels of the pass source's texture, divided by its size;
// each tap or offset has a register of its own.
#include <cstring>

#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_DispatchShape.h"
#include "Source/Library/Main/Windows/VrGraphFilterD3D9.h"

namespace ViRer {

namespace {

// Below the horizontal pass's output, down to the bottom of the texture it
// went into, the last output row is drawn again, so that the vertical pass
// finds it there.
void FillRowsBelow(const GRAPH_FILTER_JOB* job) {
  int tw = 0, th = 0;
  if (GetGraphTextureSize(job->DestHandle, &tw, &th) != 0 || tw <= 0 || th <= 0) return;
  const int w = job->SrcX2 - job->SrcX1, h = job->SrcY2 - job->SrcY1;
  const int dx = job->SrcX1, dy = job->SrcY1;  // an intermediate pass writes there
  const float left = float(dx) - 0.5f, right = float(dx + w) - 0.5f;
  const float top = float(dy + h) - 0.5f, bottom = float(th) - 0.5f;
  // The last row read at its centre: its top edge would mix in the row above.
  const float u1 = float(dx) / float(tw), u2 = float(dx + w) / float(tw), v = (float(dy + h) - 0.5f) / float(th);
  const COLOR_U8 white{255, 255, 255, 255};
  VERTEX2D strip[4] = {{left, top, 0.0f, 1.0f, white, u1, v},
                       {right, top, 0.0f, 1.0f, white, u2, v},
                       {left, bottom, 0.0f, 1.0f, white, u1, v},
                       {right, bottom, 0.0f, 1.0f, white, u2, v}};
  DrawPrimitiveList2D(strip, 4, D3DPT_TRIANGLESTRIP, job->DestHandle, 1);
}

int ResizePass(GRAPH_FILTER_JOB* job, int entry, int width, int height, float step, const float* offsets,
               int pairCount) {
  float tw = 0, th = 0;
  if (!Filter_PassSourceTextureSize(job, &tw, &th)) return -1;
  const float c[8] = {tw, th, 0.0f, 0.0f, step / tw, 0.0f, 0.0f, 0.0f};
  float vertices[4 * 21];
  Filter_ResizeVertices(width, height, -0.5f, tw, th, offsets, pairCount, vertices);
  SetDrawSamplingMode(0);
  return Filter_D3D9_RunPass(job, FILTER_D3D9_PASS{entry, c, 2, 0, -1, 1, vertices});
}

}  // namespace

// c0 = the texture size and the source rectangle's span along the pass
// (the shader repeats its edges), c1-c4 the 16 weights, c5-c20 the 16
// offsets.
int Filter_D3D9_Gauss(GRAPH_FILTER_JOB* job, int pixelWidth, float, const float* weights) {
  if (!Graphics_Dispatch_IsDeviceReady() || !Filter_D3D9_ValidSource(job->SourceHandle)) return -1;
  float tw = 0, th = 0;
  if (!Filter_PassSourceTextureSize(job, &tw, &th)) return -1;
  const bool across = job->PassIndex == 0;
  float c[21 * 4] = {tw, th, float(across ? job->SrcX1 : job->SrcY1), float(across ? job->SrcX2 : job->SrcY2)};
  std::memcpy(c + 4, weights, 16 * sizeof(float));
  for (int i = 0; i < 16; ++i) {
    const float k = Filter_GaussOffset(i);
    c[20 + 4 * i] = across ? k / tw : 0.0f;
    c[21 + 4 * i] = across ? 0.0f : k / th;
  }
  const int entry = pixelWidth <= 8 ? 0 : pixelWidth <= 16 ? 1 : 2;
  const int ran = Filter_D3D9_RunPass(job, FILTER_D3D9_PASS{entry, c, 21, 0, -1, 1, nullptr});
  if (job->PassIndex == 0) FillRowsBelow(job);
  return ran;
}

int Filter_D3D9_DownScale(GRAPH_FILTER_JOB* job, int divisor) {
  if (!Graphics_Dispatch_IsDeviceReady() || !GetGraphRecord(job->SourceHandle, 0)) return -1;
  float tw = 0, th = 0;
  if (!Filter_PassSourceTextureSize(job, &tw, &th)) return -1;
  float taps[32], c[16 * 4] = {};
  const int count = Filter_DownScaleTaps(divisor, taps);
  for (int i = 0; i < count; ++i) c[4 * i] = taps[2 * i] / tw, c[4 * i + 1] = taps[2 * i + 1] / th;
  const int entry = divisor == 2 ? 13 : divisor == 4 ? 14 : 15;
  return Filter_D3D9_RunPass(job, FILTER_D3D9_PASS{entry, c, count, 0, -1, divisor, nullptr});
}

int Filter_D3D9_Bicubic(GRAPH_FILTER_JOB* job, int width, int height) {
  return ResizePass(job, 43, width, height, 2.0f, kFilterBicubicOffsets, 8);
}

int Filter_D3D9_Lanczos3(GRAPH_FILTER_JOB* job, int width, int height) {
  return ResizePass(job, 44, width, height, 1.0f, kFilterLanczos3Offsets, 6);
}

}  // namespace ViRer
