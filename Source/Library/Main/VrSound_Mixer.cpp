// The library's own mixer: every playing buffer of the mixer list is added
// into a stereo work buffer with its gains, resampled when its rate differs
// from the output, looped or ended, then limited and written in the output's
// sample format.  One loop per format combination, made from one template.
#include <cstring>

#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrSound_Internal.h"

namespace ViRer {

namespace {

// Mixes the playing buffers into the output's memory on request, working in pieces no larger than
// the work buffer and holding MixerLock throughout. For each piece the work buffer is cleared,
// every listed buffer adds its frames, and the sum is limited and converted to the output format.
// Runtime properties such as bit depth, channel count and gain are turned into template arguments
// before the frame loops start. Play positions live in the buffers and the limiter's state in the
// output record, so one piece continues where the last ended.
const char kSource[] = "VrSound_Mixer.cpp";

// Reads the two 16-bit values of frame i.
template <int Bits, int Channels>  // Channels: 1, 2, or 3 for "3 or more"
struct FrameReader {
  const BYTE* data;
  int frameBytes;
  // Used only by the 8-bit reader, where each sample byte is an index into it.
  const short* table;
  void Read(int i, int* l, int* r) const {
    // The stride is the whole frame, so sounds with three or more channels contribute their first
    // two and the rest is passed over.
    const BYTE* p = data + static_cast<size_t>(i) * frameBytes;
    if constexpr (Bits == 16) {
      short a, b;
      std::memcpy(&a, p, 2);
      if constexpr (Channels == 1)
        b = a;
      else
        std::memcpy(&b, p + 2, 2);
      *l = a;
      *r = b;
    } else if constexpr (Bits == 24) {
      // Takes the upper two of the three bytes: 00 34 12 becomes 0x1234, or 4660.
      const int a = static_cast<short>(p[1] | (p[2] << 8));
      *l = a;
      *r = Channels == 1 ? a : static_cast<short>(p[4] | (p[5] << 8));
    } else {
      *l = table[p[0]];
      *r = Channels == 1 ? *l : table[p[1]];
    }
  }
};

// Ends a buffer that ran out without the loop flag.
void EndBuffer(SOUNDBUFFER* b) {
  // Both positions are left at the end before the node is unlinked. The neighbours are used
  // without a null test, so the buffer must be linked in the list when this is called.
  b->CompPos = b->PlayPos = b->SampleNum;
  b->State = 0;
  b->InMixerList = 0;
  b->MixerNode.Prev->Next = b->MixerNode.Next;
  b->MixerNode.Next->Prev = b->MixerNode.Prev;
  b->MixerNode.Prev = b->MixerNode.Next = nullptr;
}

// With Gain false the multiplication is left out entirely. Integer sums drop the fraction of each
// contribution, toward zero.
template <typename Sample, bool Gain>
inline void Add(Sample* w, double l, double r, float gl, float gr) {
  if constexpr (Gain) {
    w[0] += static_cast<Sample>(l * gl);
    w[1] += static_cast<Sample>(r * gr);
  } else {
    w[0] += static_cast<Sample>(l);
    w[1] += static_cast<Sample>(r);
  }
}

template <typename Sample, bool Gain, typename Reader>
void DirectCopy(SOUNDBUFFER* b, const Reader& rd, Sample* work, int frames, float gl, float gr) {
  int p = b->CompPos;
  const int length = b->SampleNum;
  for (int i = 0; i < frames; ++i) {
    int l, r;
    rd.Read(p, &l, &r);
    if constexpr (Gain) {
      work[2 * i] += static_cast<Sample>(l * gl);
      work[2 * i + 1] += static_cast<Sample>(r * gr);
    } else {
      work[2 * i] += static_cast<Sample>(l);
      work[2 * i + 1] += static_cast<Sample>(r);
    }
    // A looping buffer wraps from its last frame to 0. One without the loop flag ends here, and
    // the rest of the work buffer keeps what the other sounds added.
    if (++p >= length) {
      if (!b->Loop) {
        EndBuffer(b);
        return;
      }
      p = 0;
    }
  }
  b->PlayPos = b->CompPos = p;
}

template <typename Sample, bool Gain, typename Reader>
void ResampleCopy(SOUNDBUFFER* b, const Reader& rd, Sample* work, int frames, float gl, float gr, int outRate) {
  const double rate = b->Format.nSamplesPerSec;
  // Source frames per output frame: 22050 Hz into 44100 Hz gives 0.5. A positive Frequency takes
  // the place of the format's rate; otherwise the sound runs at its own rate.
  const double step = b->Frequency > 0 ? (rate / outRate) * (b->Frequency / rate) : rate / outRate;
  const int length = b->SampleNum;
  int p = b->CompPos;
  double f = b->CompPosF - p;
  // Supplies the right-hand neighbour for interpolation. Past the end that is frame 0 for a loop,
  // which joins the seam smoothly, and silence otherwise.
  auto readAt = [&](int i, int* l, int* r) {
    if (i >= length) {
      if (!b->Loop) {
        *l = *r = 0;
        return;
      }
      i = 0;
    }
    rd.Read(i, l, r);
  };
  int cl, cr, nl, nr;
  rd.Read(p, &cl, &cr);
  readAt(p + 1, &nl, &nr);
  for (int i = 0; i < frames; ++i) {
    // Linear interpolation: between 100 and 200 with f at 0.25 the value is 125.
    Add<Sample, Gain>(work + 2 * i, cl + (nl - cl) * f, cr + (nr - cr) * f, gl, gr);
    f += step;
    // A step above 1 may cross several frames: from f = 0 a step of 2.5 moves on two and leaves
    // 0.5. The next frame becomes the current one, so each move needs one new read.
    while (f >= 1.0) {
      if (++p >= length) {
        if (!b->Loop) {
          EndBuffer(b);
          b->CompPosF = length;
          return;
        }
        p = 0;
      }
      cl = nl;
      cr = nr;
      readAt(p + 1, &nl, &nr);
      f -= 1.0;
    }
  }
  b->PlayPos = b->CompPos = p;
  b->CompPosF = p + f;
}

template <typename Sample, bool Gain, typename Reader>
void MixOne(SOUNDBUFFER* b, const Reader& rd, Sample* work, int frames, float gl, float gr, int outRate) {
  if (b->ResamplingFlag)
    ResampleCopy<Sample, Gain>(b, rd, work, frames, gl, gr, outRate);
  else
    DirectCopy<Sample, Gain>(b, rd, work, frames, gl, gr);
}

template <typename Sample, typename Reader>
void MixWithGain(SOUNDBUFFER* b, const Reader& rd, Sample* work, int frames, float gl, float gr, int outRate,
                 bool unity) {
  // The choice is made once per buffer and piece, keeping the test out of the frame loop.
  if (unity)
    MixOne<Sample, false>(b, rd, work, frames, gl, gr, outRate);
  else
    MixOne<Sample, true>(b, rd, work, frames, gl, gr, outRate);
}

template <typename Sample, int Bits>
void MixByChannels(SOUNDBUFFER* b, Sample* work, int frames, float gl, float gr, int outRate, bool unity) {
  const BYTE* data = static_cast<const BYTE*>(b->Wave->Data);
  const short* table = SoundSysData.Table8To16;
  const int frameBytes = b->Format.nBlockAlign;
  switch (b->Format.nChannels) {
    case 1: MixWithGain(b, FrameReader<Bits, 1>{data, frameBytes, table}, work, frames, gl, gr, outRate, unity); break;
    case 2: MixWithGain(b, FrameReader<Bits, 2>{data, frameBytes, table}, work, frames, gl, gr, outRate, unity); break;
    default: MixWithGain(b, FrameReader<Bits, 3>{data, frameBytes, table}, work, frames, gl, gr, outRate, unity); break;
  }
}

template <typename Sample>
void MixBuffer(SOUNDBUFFER* b, Sample* work, int frames, int outRate, bool floatOut) {
  if (b->SampleNum <= 0 || b->Wave == nullptr) return;
  const float v = b->VolumeFactor, p = b->PanFactor;
  // Panning lowers only the opposite side: volume 0.8 with pan 0.25 gives 0.6 on the left and 0.8
  // on the right.
  float gl = p > 0 ? v * (1 - p) : v;
  float gr = p < 0 ? v * (1 + p) : v;
  if (floatOut) {
    // This is 1/32768, bringing 16-bit values into the -1 to 1 range. Float output therefore needs
    // its gains even at full volume, which is why unity excludes it.
    gl *= 0.000030517578f;
    gr *= 0.000030517578f;
  }
  const bool unity = !floatOut && v == 1.0f && p == 0.0f;
  // The first time the rates differ, the fractional position starts from the whole one. The flag
  // then stays set here, so later pieces keep their fraction.
  if (!b->ResamplingFlag && static_cast<int>(b->Format.nSamplesPerSec) != outRate) {
    b->ResamplingFlag = 1;
    b->CompPosF = b->CompPos;
  }
  switch (b->Format.wBitsPerSample) {
    case 16: MixByChannels<Sample, 16>(b, work, frames, gl, gr, outRate, unity); break;
    case 24: MixByChannels<Sample, 24>(b, work, frames, gl, gr, outRate, unity); break;
    default: MixByChannels<Sample, 8>(b, work, frames, gl, gr, outRate, unity); break;
  }
}

// Holds the sum within full scale by lowering both channels together and easing the gain back to 1
// over the release length. The state carries over between calls, so a release can span several
// pieces.
template <typename Sample>
void Limit(Sample* work, int frames, Sample upper, Sample lower) {
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  // At least 1, since the release length is a divisor below.
  const int release = o.LimiterRelease > 0 ? o.LimiterRelease : 1;
  for (int i = 0; i < frames; ++i) {
    const Sample L = work[2 * i], R = work[2 * i + 1];
    float gain = 1.0f;
    Sample tl = L, tr = R;
    if (o.LimiterActive) {
      // Rises in a straight line: from a gain of 0.5, at frame 50 of 100, it has reached 0.75.
      gain = (1.0f - o.LimiterGain) * o.LimiterCount / release + o.LimiterGain;
      tl = static_cast<Sample>(gain * L);
      tr = static_cast<Sample>(gain * R);
    }
    // A value past the limit starts a new release from the gain that brings
    // it exactly to full scale.
    auto clip = [&](Sample tested, Sample sum) {
      if (!(tested > upper || tested < lower)) return false;
      gain = static_cast<float>(tested > upper ? upper : lower) / static_cast<float>(sum);
      o.LimiterGain = gain;
      o.LimiterActive = 1;
      o.LimiterCount = 0;
      return true;
    };
    // A clipped left value changes the gain, so the right one is scaled again before its own test.
    // If it still exceeds the limit, its lower gain applies to both sides.
    if (clip(tl, L)) tr = static_cast<Sample>(gain * R);
    clip(tr, R);
    if (o.LimiterActive) {
      work[2 * i] = static_cast<Sample>(gain * L);
      work[2 * i + 1] = static_cast<Sample>(gain * R);
      if (++o.LimiterCount >= release) {
        o.LimiterActive = 0;
        o.LimiterCount = 0;
      }
    }
  }
}

void Store16(BYTE* p, int v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}

void WriteIntSample(BYTE* p, int v, int bits, int validBits) {
  // Keeps the low 16 bits, which loses nothing because the limiter has already brought the sum
  // into that range.
  const int s = static_cast<short>(v);
  if (bits == 16) {
    Store16(p, s);
  } else if (bits == 24) {
    // The 16-bit value goes into the upper two bytes and the lowest is zero, so its level is
    // unchanged.
    p[0] = 0;
    Store16(p + 1, s);
  } else if (bits == 32) {
    const std::int32_t w = validBits == 24 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(s & 0xFFFF) << 16)
                                           : static_cast<std::int32_t>(static_cast<std::uint32_t>(s) << 16);
    std::memcpy(p, &w, 4);
  }
}

// step is the byte distance between frames for each pointer, so interleaved channels and separate
// ones both work. With mono output right is not touched.
void WriteOutput(const void* work, BYTE* left, BYTE* right, int step, int frames) {
  const SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  const bool mono = o.MixFormat.nChannels == 1;
  if (o.MixFloat) {
    const float* w = static_cast<const float*>(work);
    for (int i = 0; i < frames; ++i) {
      if (mono) {
        const float v = (w[2 * i] + w[2 * i + 1]) * 0.5f;
        std::memcpy(left + i * step, &v, 4);
      } else {
        std::memcpy(left + i * step, &w[2 * i], 4);
        std::memcpy(right + i * step, &w[2 * i + 1], 4);
      }
    }
    return;
  }
  const int* w = static_cast<const int*>(work);
  const int bits = o.MixFormat.wBitsPerSample;
  for (int i = 0; i < frames; ++i) {
    if (mono) {
      // The shift halves toward minus infinity, so a sum of -3 gives -2.
      WriteIntSample(left + i * step, (w[2 * i] + w[2 * i + 1]) >> 1, bits, o.MixValidBits);
    } else {
      WriteIntSample(left + i * step, w[2 * i], bits, o.MixValidBits);
      WriteIntSample(right + i * step, w[2 * i + 1], bits, o.MixValidBits);
    }
  }
}

template <typename Sample>
void MixChunk(Sample* work, BYTE* left, BYTE* right, int step, int frames) {
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  // Eight bytes per frame are two 4-byte samples, for int and float alike. Clearing is needed
  // because the buffers add to what is there.
  std::memset(work, 0, static_cast<size_t>(frames) * 8);
  const int outRate = static_cast<int>(o.MixFormat.nSamplesPerSec);
  const bool floatOut = o.MixFloat != 0;
  SoundBufferListNode* node = SoundSysData.MixerFirst.Next;
  while (node != nullptr && node != &SoundSysData.MixerLast) {
    // Fetched before mixing, since a buffer that ends unlinks its node and clears its pointers.
    SoundBufferListNode* next = node->Next;
    MixBuffer(node->Owner, work, frames, outRate, floatOut);
    node = next;
  }
  if (floatOut)
    Limit<Sample>(work, frames, static_cast<Sample>(1.0f), static_cast<Sample>(-1.0f));
  else
    Limit<Sample>(work, frames, static_cast<Sample>(32767), static_cast<Sample>(-32768));
  WriteOutput(work, left, right, step, frames);
  o.TotalMixedFrames += static_cast<ULONGLONG>(frames);
}

// Returns how many frames one piece may hold. The buffer grows but does not shrink, and the result
// is 0 if none could be allocated.
int EnsureWorkBuffer(int frames) {
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  if (frames <= o.MixWorkFrames) return frames;
  void* grown = ReallocTrackedMemory(o.MixWork, static_cast<size_t>(frames) * 8, kSource, __LINE__);
  if (grown == nullptr) return o.MixWorkFrames;  // keep the old buffer and mix in pieces
  o.MixWork = grown;
  o.MixWorkFrames = frames;
  return frames;
}

}  // namespace

int MixPlayingSoundBuffers(void* left, void* right, int step, int frames) {
  SOUND_OUTPUT_STATE& o = SoundSysData.Output;
  if (!o.SelfMixing) return -1;
  LibCriticalSection_Enter(&SoundSysData.MixerLock, kSource, __LINE__);
  const int chunk = EnsureWorkBuffer(frames);
  // No work buffer, or a request for 0 frames, gives -1 with the output left unwritten.
  int result = chunk > 0 ? 0 : -1;
  BYTE* l = static_cast<BYTE*>(left);
  BYTE* r = static_cast<BYTE*>(right);
  for (int done = 0; result == 0 && done < frames;) {
    // With 1000 frames and a chunk of 480 the pieces are 480, 480 and 40.
    const int n = frames - done < chunk ? frames - done : chunk;
    if (o.MixFloat)
      MixChunk(static_cast<float*>(o.MixWork), l + done * step, r + done * step, step, n);
    else
      MixChunk(static_cast<int*>(o.MixWork), l + done * step, r + done * step, step, n);
    done += n;
  }
  LibCriticalSection_Leave(&SoundSysData.MixerLock);
  return result;
}

}  // namespace ViRer
