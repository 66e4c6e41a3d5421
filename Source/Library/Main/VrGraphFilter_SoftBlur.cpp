// The Gaussian blur and the box down-scale.  The blur's weights are made on
// the CPU for both paths; the software blur runs them in 16.16 fixed point
// as two one-dimensional passes over byte lines.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Source/Library/Main/VrGraphFilter_Internal.h"

namespace ViRer {

GAUSS_WEIGHT_CACHE GaussWeightCache = {-10000000.0f, 0, {}};

namespace {

// One line of the blur: out[i] from the lines at offsets -2(N-1)..2(N-1)
// around the centre (line[C], C = 2(N-1)); each weight after the first
// covers two neighbours on each side at half weight.
template <int N>
void BlurSpan(const BYTE* const* line, const int* weights, BYTE* __restrict out, int count) {
  constexpr int C = 2 * (N - 1);
  for (int i = 0; i < count; ++i) {
    int acc = 0;
    for (int k = 1; k < N; ++k)
      acc += weights[k] * (line[C - (2 * k - 1)][i] + line[C - 2 * k][i] + line[C + 2 * k - 1][i] + line[C + 2 * k][i]);
    out[i] = BYTE(((acc >> 1) + weights[0] * line[C][i]) >> 16);
  }
}

template <int N>
void BlurImage(const BASEIMAGE& source, BASEIMAGE* temporary, BASEIMAGE* destination, const int* weights) {
  constexpr int R = 2 * (N - 1);
  const int w = source.width, h = source.height, bytes = 4 * w;
  const BYTE* line[2 * R + 1];
  // Horizontal: each row padded with its first and last pixel.
  std::vector<BYTE> padded(size_t(4) * (w + 2 * R));
  for (int y = 0; y < h; ++y) {
    const BYTE* row = source.pixels + ptrdiff_t(y) * source.pitch;
    for (int x = -R; x < w + R; ++x) std::memcpy(&padded[size_t(4) * (x + R)], row + 4 * std::clamp(x, 0, w - 1), 4);
    for (int j = 0; j <= 2 * R; ++j) line[j] = padded.data() + 4 * j;
    BlurSpan<N>(line, weights, temporary->pixels + ptrdiff_t(y) * temporary->pitch, bytes);
  }
  // Vertical: the rows above the first and below the last are those rows.
  for (int y = 0; y < h; ++y) {
    for (int j = 0; j <= 2 * R; ++j)
      line[j] = temporary->pixels + ptrdiff_t(std::clamp(y + j - R, 0, h - 1)) * temporary->pitch;
    BlurSpan<N>(line, weights, destination->pixels + ptrdiff_t(y) * destination->pitch, bytes);
  }
}

void CopyImageRows(const BASEIMAGE& source, BASEIMAGE* destination) {
  for (int y = 0; y < source.height; ++y)
    std::memcpy(destination->pixels + ptrdiff_t(y) * destination->pitch, source.pixels + ptrdiff_t(y) * source.pitch,
                size_t(4) * source.width);
}

int DivisorShift(int divisor) { return divisor == 2 ? 2 : divisor == 4 ? 4 : 6; }

}  // namespace

int UpdateGaussWeights(int pixelWidth, float strength) {
  const int width = pixelWidth <= 8 ? 8 : pixelWidth <= 16 ? 16 : 32;
  GAUSS_WEIGHT_CACHE& cache = GaussWeightCache;
  if (cache.PixelWidth == width && std::fabs(strength - cache.Strength) <= 0.0002f) return width;
  const int n = width / 2;
  const float v = std::max(0.0000000001f, strength);
  float tail = 0.0f;
  for (int j = 0; j < n; ++j) {
    cache.Weights[j] = std::exp(float(j * j) * -0.5f / v);
    if (j > 0) tail += cache.Weights[j];
  }
  const float sum = cache.Weights[0] + 2.0f * tail;
  for (int j = 0; j < n; ++j) cache.Weights[j] /= sum;
  cache.Strength = strength;
  cache.PixelWidth = width;
  return width;
}

int ApplyGaussFilter(GRAPH_FILTER_JOB* job, int pixelWidth, float strength) {
  const int width = UpdateGaussWeights(pixelWidth, strength);
  if (FilterShadersUsable()) return Filter_Dispatch_Gauss(job, width, strength, GaussWeightCache.Weights);
  const int n = width / 2;
  int weights[16];
  for (int j = 0; j < n; ++j) weights[j] = int(GaussWeightCache.Weights[j] * 65536.0f);
  if (BeginSoftwareFilter(job, 1, -1, -1, nullptr) != 0) return -1;
  if (strength < 0.0000001f) {
    CopyImageRows(job->SourceImage, &job->DestImage);
    return EndSoftwareFilter(job);
  }
  BASEIMAGE temporary{};
  // Without the temporary image nothing is written.
  if (MakeARGB8BaseImage(job->WorkWidth, job->WorkHeight, &temporary) != 0) {
    AbandonSoftwareFilter(job);
    return -1;
  }
  switch (n) {
    case 4: BlurImage<4>(job->SourceImage, &temporary, &job->DestImage, weights); break;
    case 8: BlurImage<8>(job->SourceImage, &temporary, &job->DestImage, weights); break;
    default: BlurImage<16>(job->SourceImage, &temporary, &job->DestImage, weights); break;
  }
  FreeBaseImage(&temporary);
  return EndSoftwareFilter(job);
}

int ApplyDownScaleFilter(GRAPH_FILTER_JOB* job, int divisor) {
  const int outWidth = (job->SrcX2 - job->SrcX1) / divisor, outHeight = (job->SrcY2 - job->SrcY1) / divisor;
  if (outWidth <= 0 || outHeight <= 0) return 0;
  if (FilterShadersUsable()) return Filter_Dispatch_DownScale(job, divisor);
  if (BeginSoftwareFilter(job, 1, outWidth, outHeight, nullptr) != 0) return -1;
  if (job->InPlaceDownScale && job->SourceHandle == job->DestHandle && job->PassIndex == 0) ClearFilterSourceRect(job);
  const int shift = DivisorShift(divisor);
  const BASEIMAGE& source = job->SourceImage;
  for (int y = 0; y < outHeight; ++y) {
    BYTE* out = job->DestImage.pixels + ptrdiff_t(y) * job->DestImage.pitch;
    for (int x = 0; x < outWidth; ++x)
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int j = 0; j < divisor; ++j) {
          const BYTE* row = source.pixels + ptrdiff_t(y * divisor + j) * source.pitch + 4 * x * divisor + c;
          for (int i = 0; i < divisor; ++i) sum += row[4 * i];
        }
        out[4 * x + c] = BYTE(sum >> shift);
      }
  }
  return EndSoftwareFilter(job);
}

}  // namespace ViRer
