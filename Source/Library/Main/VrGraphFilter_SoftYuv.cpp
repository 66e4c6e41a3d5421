// YUV to RGB (luma in the blue byte of the source, chroma U and V in the
// blue and green bytes of a UV graph), plain or with the alpha packed into
// the right half, and the filters that exist only as pixel shaders.
#include <algorithm>

#include "Source/Library/Main/VrGraphFilter_Internal.h"

namespace ViRer {

namespace {

int ClampFixed15(int t) { return t < 0 ? 0 : t > (255 << 15) ? 255 : t >> 15; }
int ClampFixed14(int t) { return std::clamp(t >> 14, 0, 255); }

// Blue, green and red of luma y (shifted up 15 bits) and chroma u, v
// (less 128): at full range, or at video range in the library's own
// conversion's units of 1/16384.
void YuvPixel(int y, int u, int v, bool videoRange, BYTE* out) {
  if (videoRange) {
    const int l = ((y >> 15) - 16) * 19070;
    out[0] = BYTE(ClampFixed14(l + 33062 * u));
    out[1] = BYTE(ClampFixed14(l - 6406 * u - 13320 * v));
    out[2] = BYTE(ClampFixed14(l + 26148 * v));
    return;
  }
  out[0] = BYTE(ClampFixed15(y + 58064 * u));
  out[1] = BYTE(ClampFixed15(y - 11272 * u - 23396 * v));
  out[2] = BYTE(ClampFixed15(y + 45940 * v));
}

// One axis of the chroma sampling: the UV graph is as large as the source
// (step 1), half of it (2) or a quarter (4).
int ChromaStep(int uvSize, int size) { return uvSize == size ? 1 : uvSize == size / 2 ? 2 : 4; }

}  // namespace

int ApplyYuvToRgbFilter(GRAPH_FILTER_JOB* job, int uvGraph) {
  if (FilterShadersUsable()) return Filter_Dispatch_YuvToRgb(job, uvGraph);
  const bool packed = job->FilterType == FILTER_Y2UV2_TO_RGB_RRA || job->FilterType == FILTER_Y2UV1_TO_RGB_RRA;
  int w = 0, h = 0;
  if (GetGraphHandleSize(job->SourceHandle, &w, &h) != 0) return -1;
  if (packed) {
    if (job->SrcX1 != 0 || job->SrcY1 != 0 || job->SrcX2 != w / 2 || job->SrcY2 != h) return -1;
    const RECT whole{0, 0, w, h};
    if (BeginSoftwareFilter(job, 1, w / 2, h, &whole) != 0) return -1;
  } else if (BeginSoftwareFilter(job, 1, -1, -1, nullptr) != 0) {
    return -1;
  }
  BASEIMAGE uv{};
  int uw = 0, uh = 0;
  if (GetGraphHandleSize(uvGraph, &uw, &uh) != 0 || ReadGraphRegionToBaseImage(uvGraph, &uv, nullptr) != 0) {
    AbandonSoftwareFilter(job);
    return -1;
  }
  const int stepX = ChromaStep(uw, w), stepY = ChromaStep(uh, h);
  const BASEIMAGE& source = job->SourceImage;
  // Samples past the UV graph's last column or row (an odd size halved)
  // read that column or row.
  const auto chroma = [&](int ux, int uy, int channel) {
    ux = std::min(ux, uw - 1), uy = std::min(uy, uh - 1);
    return int(uv.pixels[ptrdiff_t(uy) * uv.pitch + 4 * ux + channel]) - 128;
  };
  const auto luma = [&](int x, int y) { return int(source.pixels[ptrdiff_t(y) * source.pitch + 4 * x]) << 15; };
  for (int y = 0; y < job->WorkHeight; ++y) {
    BYTE* out = job->DestImage.pixels + ptrdiff_t(y) * job->DestImage.pitch;
    for (int x = 0; x < job->WorkWidth; ++x) {
      const int ux = x / stepX, uy = y / stepY;
      const int yy = luma(x, y), u = chroma(ux, uy, 0), v = chroma(ux, uy, 1);
      YuvPixel(yy, u, v, job->VideoRange != 0, out + 4 * x);
      // The right half's red becomes the alpha; its chroma lies half the
      // UV graph further right.
      out[4 * x + 3] = packed ? BYTE(ClampFixed15(luma(x + w / 2, y) + 45940 * chroma(ux + uw / 2, uy, 1))) : BYTE(255);
    }
  }
  FreeBaseImage(&uv);
  return EndSoftwareFilter(job);
}

int ApplyBicubicFilter(GRAPH_FILTER_JOB* job, int width, int height) {
  return FilterShadersUsable() ? Filter_Dispatch_Bicubic(job, width, height) : 0;
}

int ApplyLanczos3Filter(GRAPH_FILTER_JOB* job, int width, int height) {
  return FilterShadersUsable() ? Filter_Dispatch_Lanczos3(job, width, height) : 0;
}

int ApplySsaoFilter(GRAPH_FILTER_JOB* job, int depthGraph, const float* params, int color, float blend,
                    int colorGraph) {
  return FilterShadersUsable() ? Filter_Dispatch_Ssao(job, depthGraph, params, color, blend, colorGraph) : 0;
}

int ApplyFloatColorScaleFilter(GRAPH_FILTER_JOB* job, const float* values) {
  return FilterShadersUsable() ? Filter_Dispatch_FloatColorScale(job, values, values + 4) : 0;
}

}  // namespace ViRer
