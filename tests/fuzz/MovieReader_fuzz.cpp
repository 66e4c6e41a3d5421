// Fuzz target: a movie file through the Media Foundation stand-in's reader:
// its types, some frames and sound, a seek and more frames.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/mf/MF_Objects.h"

namespace {

// Opens the input bytes as a movie, pulls a few samples from the first video and audio streams,
// seeks, and pulls more. ReadSome stops early on a failed read or a missing sample, and releases
// each sample and buffer it gets, so an input leaves no references behind.
void ReadSome(IMFSourceReader* reader, DWORD stream, int count) {
  for (int i = 0; i < count; ++i) {
    DWORD flags = 0;
    LONGLONG time = 0;
    IMFSample* sample = nullptr;
    if (FAILED(reader->ReadSample(stream, 0, nullptr, &flags, &time, &sample)) || sample == nullptr) return;
    IMFMediaBuffer* buffer = nullptr;
    if (SUCCEEDED(sample->GetBufferByIndex(0, &buffer))) {
      BYTE* data = nullptr;
      DWORD length = 0;
      buffer->Lock(&data, nullptr, &length);
      if (length > 0) data[length - 1] ^= data[0];  // every byte of the buffer is the reader's
      buffer->Unlock();
      buffer->Release();
    }
    sample->Release();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(data, data + size);
  std::shared_ptr<AvMediaSource> source = AvMedia_OpenBytes(bytes);
  IMFSourceReader* reader = nullptr;
  // The source is tested before it is handed on; input that does not open as a movie ends here.
  if (!source || FAILED(MF_CreateMediaReader(source, &reader))) return 0;
  for (DWORD stream : {MF_SOURCE_READER_FIRST_VIDEO_STREAM, MF_SOURCE_READER_FIRST_AUDIO_STREAM}) {
    IMFMediaType* type = nullptr;
    if (SUCCEEDED(reader->GetNativeMediaType(stream, 0, &type))) type->Release();
    ReadSome(reader, stream, 8);
  }
  PROPVARIANT position{};
  position.vt = VT_I8;
  // Media Foundation counts time in units of 100 nanoseconds, so this is one second.
  position.hVal = 10000000;
  // The result is ignored, so reading is tried again even after a refused seek.
  reader->SetCurrentPosition(GUID_NULL, position);
  ReadSome(reader, MF_SOURCE_READER_FIRST_VIDEO_STREAM, 4);
  ReadSome(reader, MF_SOURCE_READER_FIRST_AUDIO_STREAM, 4);
  reader->Release();
  return 0;
}
