// Fuzz target: a movie file as the DirectShow stand-in's movie source reads
// it: its streams, video frames written bottom-up as 24-bit pictures of the
// size the source states, a seek and its sound as 16-bit PCM.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/avmedia/AvMedia.h"

namespace {

// A picture the size the source states, when it is one a game could show.
constexpr std::int64_t kLargestFrameBytes = std::int64_t{64} << 20;

void WriteFrames(const std::shared_ptr<AvMediaSource>& source, const AvMediaInfo& info, int count) {
  auto decoder = AvMedia_OpenVideo(source);
  if (!decoder || info.width <= 0 || info.height <= 0) return;
  const std::int64_t pitch = (std::int64_t{info.width} * 3 + 3) & ~std::int64_t{3};
  if (pitch * info.height > kLargestFrameBytes) return;
  std::vector<std::uint8_t> picture(static_cast<std::size_t>(pitch * info.height));
  AvPlanes planes;
  planes.data[0] = picture.data() + static_cast<std::size_t>(pitch * (info.height - 1));
  planes.stride[0] = -static_cast<int>(pitch);
  std::int64_t time = 0, duration = 0;
  for (int i = 0; i < count && AvMedia_NextVideoFrame(decoder.get(), &time, &duration); ++i)
    AvMedia_WriteVideoFrame(decoder.get(), AvVideoFormat::BGR24, planes);
  if (AvMedia_SeekVideo(decoder.get(), 10000000) && AvMedia_NextVideoFrame(decoder.get(), &time, &duration))
    AvMedia_WriteVideoFrame(decoder.get(), AvVideoFormat::BGR24, planes);
}

void ReadSound(const std::shared_ptr<AvMediaSource>& source, int count) {
  auto decoder = AvMedia_OpenAudio(source);
  if (!decoder) return;
  std::vector<std::uint8_t> pcm;
  std::int64_t time = 0;
  for (int i = 0; i < count && AvMedia_NextAudio(decoder.get(), &pcm, &time); ++i) {
  }
  if (AvMedia_SeekAudio(decoder.get(), 10000000)) AvMedia_NextAudio(decoder.get(), &pcm, &time);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(data, data + size);
  std::shared_ptr<AvMediaSource> source = AvMedia_OpenBytes(bytes);
  if (!source) return 0;
  const AvMediaInfo info = AvMedia_Info(*source);
  WriteFrames(source, info, 8);
  ReadSound(source, 8);
  return 0;
}
