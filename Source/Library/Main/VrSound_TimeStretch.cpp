// Time stretch of soft sounds: a synchronous overlap-add that cuts the
// source where it repeats itself (the lag of greatest correlation) and drops
// or repeats one period there with a linear cross-fade, so the length
// changes and the pitch does not.  Each channel runs its own pass; the bulk
// of a pass runs without bound tests, one loop per sample format and channel
// layout, all from the one template below.
#include <cstdint>
#include <cstring>

#include "Source/Library/Main/VrSound_Internal.h"
#include "Source/Library/Main/VrSound_Soft.h"

namespace ViRer {

namespace {

// What the stretch needs of a sample format: silence, the correlation
// product and the cross-fade.
struct Unsigned8 {
  using Sample = BYTE;
  using Sum = LONGLONG;
  static constexpr Sample kSilence = 128;
  static Sum Product(Sample x, Sample y) { return (static_cast<Sum>(x) - 128) * (static_cast<Sum>(y) - 128) / 128; }
  static Sample Fade(Sample a, Sample b, LONGLONG k, LONGLONG t) {
    return static_cast<Sample>((static_cast<LONGLONG>(a) * (t - k) + static_cast<LONGLONG>(b) * k) / t);
  }
};

struct Signed16 {
  using Sample = int16_t;
  using Sum = LONGLONG;
  static constexpr Sample kSilence = 0;
  static Sum Product(Sample x, Sample y) { return static_cast<Sum>(x) * y / 32768; }
  static Sample Fade(Sample a, Sample b, LONGLONG k, LONGLONG t) {
    return static_cast<Sample>((static_cast<LONGLONG>(a) * (t - k) + static_cast<LONGLONG>(b) * k) / t);
  }
};

struct Float32 {
  using Sample = float;
  using Sum = float;
  static constexpr Sample kSilence = 0.0f;
  static Sum Product(Sample x, Sample y) { return x * y; }
  static Sample Fade(Sample a, Sample b, LONGLONG k, LONGLONG t) {
    return (a * static_cast<float>(t - k) + b * static_cast<float>(k)) / static_cast<float>(t);
  }
};

// One channel's samples: every `Stride`-th sample from `base`.
template <class Format, int Stride>
struct Channel {
  using Sample = typename Format::Sample;
  Sample* base;
  LONGLONG length;
  Sample& At(LONGLONG i) const { return base[i * Stride]; }
  // Reads past the end give silence.
  Sample Read(LONGLONG i) const { return i < length ? base[i * Stride] : Format::kSilence; }
};

template <class Format, int Stride, bool Bounded>
LONGLONG BestLag(const Channel<Format, Stride>& x, LONGLONG s, const TimeStretchConstants& c) {
  using Sum = typename Format::Sum;
  Sum best = 0;
  LONGLONG lag = c.LagMin;
  for (LONGLONG t = c.LagMin; t <= c.LagMax; ++t) {
    Sum sum = 0;
    for (LONGLONG k = 0; k < c.Window; ++k) {
      if constexpr (Bounded)
        sum += Format::Product(x.Read(s + k), x.Read(s + t + k));
      else
        sum += Format::Product(x.At(s + k), x.At(s + t + k));
    }
    if (sum > best) {
      best = sum;
      lag = t;
    }
  }
  return lag;
}

// Writes y[d + k] for k < count from f(k), skipping writes past the end.
template <class Format, int Stride, bool Bounded, class Source>
void WriteRun(const Channel<Format, Stride>& y, LONGLONG d, LONGLONG count, Source f) {
  if (count <= 0) return;
  if constexpr (Bounded)
    if (d + count > y.length) count = y.length > d ? y.length - d : 0;
  for (LONGLONG k = 0; k < count; ++k) y.At(d + k) = f(k);
}

// One step at s and d, advancing both.  Near the ends every read goes
// through Read (silence past the source) and writes stop at the
// destination's end.
template <class Format, int Stride, bool Bounded>
void Step(const Channel<Format, Stride>& x, const Channel<Format, Stride>& y, LONGLONG* s, LONGLONG* d,
          const TimeStretchConstants& c) {
  const LONGLONG t = BestLag<Format, Stride, Bounded>(x, *s, c);
  const LONGLONG l = TimeStretchCopyLength(c.Ratio, t);
  auto read = [&](LONGLONG i) { return Bounded ? x.Read(i) : x.At(i); };
  const LONGLONG s0 = *s, d0 = *d;
  if (c.Ratio > 512) {
    // One period dropped: L output samples from T + L input samples.
    WriteRun<Format, Stride, Bounded>(y, d0, t, [&](LONGLONG k) { return Format::Fade(read(s0 + k), read(s0 + t + k), k, t); });
    WriteRun<Format, Stride, Bounded>(y, d0 + t, l - t, [&](LONGLONG k) { return read(s0 + 2 * t + k); });
    *s += t + l;
    *d += l;
  } else {
    // One period played twice: T + L output samples from L input samples.
    WriteRun<Format, Stride, Bounded>(y, d0, t, [&](LONGLONG k) { return read(s0 + k); });
    WriteRun<Format, Stride, Bounded>(y, d0 + t, t, [&](LONGLONG k) { return Format::Fade(read(s0 + t + k), read(s0 + k), k, t); });
    WriteRun<Format, Stride, Bounded>(y, d0 + 2 * t, l - t, [&](LONGLONG k) { return read(s0 + t + k); });
    *s += l;
    *d += t + l;
  }
}

// Whether a step at s and d with the largest lag stays inside both sounds:
// the search reads to s + the largest lag + the window, and a step of copy
// length L reads to s + 2 x lag + L and writes to d + 2 x lag + L.
bool StepFits(LONGLONG s, LONGLONG d, LONGLONG sourceLength, LONGLONG destinationLength, const TimeStretchConstants& c) {
  if (s + c.Guard >= sourceLength || d + c.Guard >= destinationLength) return false;
  const LONGLONG reach = 2 * c.LagMax + TimeStretchCopyLength(c.Ratio, c.LagMax);
  return s + reach < sourceLength && d + reach < destinationLength;
}

template <class Format, int Stride>
void StretchChannel(const Channel<Format, Stride>& x, const Channel<Format, Stride>& y, const TimeStretchConstants& c) {
  LONGLONG s = 0, d = 0;
  if (c.Ratio == 512) {
    // Lengths that differ by less than 1/512: a plain copy, padded or cut.
    const LONGLONG n = x.length < y.length ? x.length : y.length;
    for (; d < n; ++d) y.At(d) = x.At(d);
  } else {
    while (StepFits(s, d, x.length, y.length, c)) Step<Format, Stride, false>(x, y, &s, &d, c);
    while (s < x.length && d < y.length) Step<Format, Stride, true>(x, y, &s, &d, c);
  }
  for (; d < y.length; ++d) y.At(d) = Format::kSilence;
}

template <class Format>
void StretchAll(const SOFTSOUND_HANDLE_DATA& source, SOFTSOUND_HANDLE_DATA& destination, const TimeStretchConstants& c) {
  using Sample = typename Format::Sample;
  auto* from = static_cast<Sample*>(source.Data);
  auto* to = static_cast<Sample*>(destination.Data);
  if (source.Format.nChannels == 1) {
    StretchChannel<Format, 1>({from, source.SampleNum}, {to, destination.SampleNum}, c);
    return;
  }
  for (int channel = 0; channel < 2; ++channel)
    StretchChannel<Format, 2>({from + channel, source.SampleNum}, {to + channel, destination.SampleNum}, c);
}

bool SameWaveFormat(const SOFTSOUND_HANDLE_DATA& a, const SOFTSOUND_HANDLE_DATA& b) {
  return a.Format.wFormatTag == b.Format.wFormatTag && a.Format.nChannels == b.Format.nChannels &&
         a.Format.nSamplesPerSec == b.Format.nSamplesPerSec && a.Format.wBitsPerSample == b.Format.wBitsPerSample;
}

}  // namespace

LONGLONG TimeStretchCopyLength(LONGLONG ratio, LONGLONG lag) {
  if (ratio > 512) return ((lag << 18) / (ratio - 512) + 256) / 512;
  return ((ratio * lag << 9) / (512 - ratio) + 256) / 512;
}

int MakeTimeStretchConstants(int rate, LONGLONG sourceLength, LONGLONG destinationLength, TimeStretchConstants* c) {
  // Below 200 Hz the smallest lag is 0 samples and the cross-fade divides by it.
  if (rate < kTimeStretchRateMin || sourceLength <= 0 || destinationLength <= 0) return -1;
  c->Window = static_cast<LONGLONG>(rate * 0.01);
  c->LagMin = static_cast<LONGLONG>(rate * 0.005);
  c->LagMax = static_cast<LONGLONG>(rate * 0.02);
  c->Guard = 2 * c->LagMax;
  c->Ratio = static_cast<LONGLONG>(static_cast<double>(sourceLength) / static_cast<double>(destinationLength) * 512.0);
  return 0;
}

int TimeStretchSoftSound(int sourceHandle, int destinationHandle) {
  SOFTSOUND_HANDLE_DATA* source = GetSoftSoundDataRecord(sourceHandle);
  SOFTSOUND_HANDLE_DATA* destination = GetSoftSoundDataRecord(destinationHandle);
  if (source == nullptr || destination == nullptr || source->SampleNum == destination->SampleNum ||
      !SameWaveFormat(*source, *destination))
    return -1;
  const WAVEFORMATEX& f = source->Format;
  if (f.nChannels != 1 && f.nChannels != 2) return -1;
  TimeStretchConstants c{};
  if (MakeTimeStretchConstants(static_cast<int>(f.nSamplesPerSec), source->SampleNum, destination->SampleNum, &c) != 0)
    return -1;
  if (f.wFormatTag == WAVE_FORMAT_IEEE_FLOAT && f.wBitsPerSample == 32)
    StretchAll<Float32>(*source, *destination, c);
  else if (f.wFormatTag == WAVE_FORMAT_PCM && f.wBitsPerSample == 16)
    StretchAll<Signed16>(*source, *destination, c);
  else if (f.wFormatTag == WAVE_FORMAT_PCM && f.wBitsPerSample == 8)
    StretchAll<Unsigned8>(*source, *destination, c);
  else
    return -1;
  return 0;
}

}  // namespace ViRer
