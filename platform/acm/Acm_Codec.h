// The codecs behind the Audio Compression Manager stand-in, one per family
// of format tags, chosen by the source format's tag.
#pragma once

#include <memory>

#include "platform/acm/Acm.h"

class AcmCodec {
 public:
  virtual ~AcmCodec() = default;
  // Decodes as much of the header's source as fits the destination.
  virtual MMRESULT Convert(ACMSTREAMHEADER* header) = 0;
  // The PCM bytes that the given source bytes decode to (at most).
  virtual DWORD OutputBytes(DWORD sourceBytes) const = 0;
};

struct AcmCodecEntry {
  WORD formatTag;
  // A codec for the source format decoding to the destination format, or
  // null when the codec cannot take them.
  std::unique_ptr<AcmCodec> (*open)(const WAVEFORMATEX* source, const WAVEFORMATEX* destination);
};

std::unique_ptr<AcmCodec> AcmCodec_OpenMpeg(const WAVEFORMATEX* source, const WAVEFORMATEX* destination);
std::unique_ptr<AcmCodec> AcmCodec_OpenAdpcm(const WAVEFORMATEX* source, const WAVEFORMATEX* destination);
