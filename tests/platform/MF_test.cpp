// The Media Foundation stand-in's source reader over movies made by ffmpeg:
// the video type, IYUV frames with their painted numbers, seeking, and the
// movie's sound as PCM.
#include <gtest/gtest.h>

#include <vector>

#include "platform/kernel/KernelUtf8.h"
#include "platform/mf/MF.h"
#include "tests/fixtures/MovieFiles.h"

namespace {

// Media Foundation times count 100 ns units, so ten million make a second.
constexpr LONGLONG kSecond = 10000000;

// Holds one source reader for the length of a test. A test must check result before it uses
// reader, and the destructor skips the release when the open gave no reader.
struct Reader {
  explicit Reader(const std::string& path) {
    // The UTF-16 text is kept in a named local because c_str() points into it for the length of
    // the call.
    const std::u16string url = Kernel_ToUtf16(path);
    result = MFCreateSourceReaderFromURL(reinterpret_cast<LPCWSTR>(url.c_str()), nullptr, &reader);
  }
  ~Reader() {
    if (reader != nullptr) reader->Release();
  }
  IMFSourceReader* reader = nullptr;
  HRESULT result = E_FAIL;
};

// One sample's bytes and time; false at the end of the stream.
bool ReadOne(IMFSourceReader* r, DWORD stream, std::vector<BYTE>* bytes, LONGLONG* time) {
  DWORD flags = 0;
  IMFSample* s = nullptr;
  // A failed read, the end flag and a missing sample all return false, so a caller sees a read
  // error as a stream that ends early. A sample that comes along with the end flag is still
  // released.
  if (FAILED(r->ReadSample(stream, 0, nullptr, &flags, time, &s)) || (flags & MF_SOURCE_READERF_ENDOFSTREAM) ||
      s == nullptr) {
    if (s != nullptr) s->Release();
    return false;
  }
  IMFMediaBuffer* b = nullptr;
  EXPECT_EQ(s->GetBufferByIndex(0, &b), S_OK);
  BYTE* data = nullptr;
  DWORD length = 0;
  b->Lock(&data, nullptr, &length);
  // The bytes are copied while the buffer is locked, since data may not be used after Unlock.
  bytes->assign(data, data + length);
  b->Unlock();
  b->Release();
  s->Release();
  return true;
}

class MfMovie : public ::testing::TestWithParam<MovieRecipe> {
 protected:
  void SetUp() override {
    path_ = MakeFfmpegMovie(scratch_, GetParam());
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a path
    // that is not empty.
    ASSERT_FALSE(path_.empty()) << "the ffmpeg program (with libx264 and the AAC encoder) is needed";
  }
  ScratchFolder scratch_;
  std::string path_;
};

// Test names may not hold a dot, so the suffix is what follows the first one: "clip.mp4" would
// give "mp4". A name without a dot stays whole, because npos + 1 wraps to 0. The suffixes must
// differ between recipes.
std::string SpecName(const ::testing::TestParamInfo<MovieRecipe>& info) {
  return std::string(info.param.name).substr(std::string(info.param.name).find('.') + 1);
}

}  // namespace

TEST_P(MfMovie, VideoTypeGivesSizeRateAspectAndDuration) {
  const MovieRecipe& m = GetParam();
  Reader r(path_);
  ASSERT_EQ(r.result, S_OK);
  IMFMediaType* t = nullptr;
  ASSERT_EQ(r.reader->GetNativeMediaType(MF_SOURCE_READER_FIRST_VIDEO_STREAM, 0, &t), S_OK);
  UINT32 w = 0, h = 0, num = 0, den = 0, an = 0, ad = 0;
  EXPECT_EQ(MFGetAttributeSize(t, MF_MT_FRAME_SIZE, &w, &h), S_OK);
  EXPECT_EQ(MFGetAttributeRatio(t, MF_MT_FRAME_RATE, &num, &den), S_OK);
  EXPECT_EQ(MFGetAttributeRatio(t, MF_MT_PIXEL_ASPECT_RATIO, &an, &ad), S_OK);
  t->Release();
  // One comparison of all six values prints them together on a failure. The rate is expected as a
  // whole number over 1, and the pixels as square.
  EXPECT_EQ((std::vector<UINT32>{w, h, num, den, an, ad}),
            (std::vector<UINT32>{static_cast<UINT32>(m.width), static_cast<UINT32>(m.height),
                                 static_cast<UINT32>(m.rate), 1, 1, 1}));
  PROPVARIANT d{};
  ASSERT_EQ(r.reader->GetPresentationAttribute(MF_SOURCE_READER_MEDIASOURCE, MF_PD_DURATION, &d), S_OK);
  EXPECT_NEAR(static_cast<double>(d.uhVal), static_cast<double>(m.frames) * kSecond / m.rate, kSecond / 100.0);
  // Asked of the audio stream, the duration is the shorter sound's own.
  ASSERT_EQ(r.reader->GetPresentationAttribute(MF_SOURCE_READER_FIRST_AUDIO_STREAM, MF_PD_DURATION, &d), S_OK);
  EXPECT_NEAR(static_cast<double>(d.uhVal), m.soundSeconds * kSecond, kSecond / 20.0);
  EXPECT_EQ(r.reader->GetPresentationAttribute(MF_SOURCE_READER_FIRST_VIDEO_STREAM, MF_PD_DURATION, &d),
            MF_E_ATTRIBUTENOTFOUND);
  // The output type the movie module asks for is taken; another subtype is not.
  IMFMediaType* out = nullptr;
  ASSERT_EQ(MFCreateMediaType(&out), S_OK);
  out->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
  out->SetGUID(MF_MT_SUBTYPE, MFVideoFormat_IYUV);
  MFSetAttributeSize(out, MF_MT_FRAME_SIZE, w, h);
  EXPECT_EQ(r.reader->SetCurrentMediaType(MF_SOURCE_READER_FIRST_VIDEO_STREAM, nullptr, out), S_OK);
  // The same type object is offered again with just its subtype changed, so the refusal must come
  // from the subtype.
  out->SetGUID(MF_MT_SUBTYPE, MFAudioFormat_PCM);
  EXPECT_EQ(r.reader->SetCurrentMediaType(MF_SOURCE_READER_FIRST_VIDEO_STREAM, nullptr, out), MF_E_INVALIDMEDIATYPE);
  out->Release();
}

TEST_P(MfMovie, FramesCarryTheirPaintedNumbersInThePaddedIyuvLayout) {
  const MovieRecipe& m = GetParam();
  Reader r(path_);
  ASSERT_EQ(r.result, S_OK);
  // Y rows padded to 16 bytes and 32 rows, chroma to 8 bytes and 16 rows.
  const std::size_t yPitch = (m.width + 15) & ~15, yRows = (m.height + 31) & ~31;
  // Adding one less than the unit and masking rounds up. A 100 by 240 picture gives a Y plane of
  // 112 by 256 and chroma planes of 56 by 128.
  const std::size_t cPitch = (m.width / 2 + 7) & ~7, cRows = (m.height / 2 + 15) & ~15;
  std::vector<BYTE> frame;
  LONGLONG time = 0;
  int count = 0;
  while (ReadOne(r.reader, MF_SOURCE_READER_FIRST_VIDEO_STREAM, &frame, &time)) {
    SCOPED_TRACE(count);
    // This has to be fatal, because the indexes below reach into the padded planes.
    ASSERT_EQ(frame.size(), yPitch * yRows + 2 * cPitch * cRows);
    // Half a unit is added to round to the nearest frame. At 30 frames a second, frame 1 may be
    // stamped 333333, which gives 9999990 and would be cut down to 0.
    const int number = static_cast<int>((time * m.rate + kSecond / 2) / kSecond);
    EXPECT_EQ(number, count);
    EXPECT_EQ(PaintedFrameNumber(frame[0]), number);
    // The number is read again at the right edge near the bottom. The row is found by the pitch,
    // so a wrong row length fails here even when frame[0] is right.
    EXPECT_EQ(PaintedFrameNumber(frame[(m.height - 9) * yPitch + m.width - 1]), number);
    EXPECT_NEAR(frame[(m.height - 1) * yPitch], 235, 3);          // the band at the bottom
    EXPECT_NEAR(frame[yPitch * yRows], 128, 2);                   // U
    EXPECT_NEAR(frame[yPitch * yRows + cPitch * cRows], 128, 2);  // V
    ++count;
  }
  // Since ReadOne also stops on errors, the count is what proves that the whole movie was read.
  EXPECT_EQ(count, m.frames);
}

TEST_P(MfMovie, SeekingResumesAtTheKeyFrameBeforeTheTarget) {
  const MovieRecipe& m = GetParam();
  Reader r(path_);
  ASSERT_EQ(r.result, S_OK);
  std::vector<BYTE> frame;
  LONGLONG time = 0;
  // The order seeks forward, back and forward again on one reader, so each seek must also undo the
  // position left by the last.
  for (int target : {15, 3, 27}) {
    SCOPED_TRACE(target);
    PROPVARIANT p{};
    p.vt = VT_I8;
    p.hVal = static_cast<LONGLONG>(target) * kSecond / m.rate;
    ASSERT_EQ(r.reader->SetCurrentPosition(GUID_NULL, p), S_OK);
    ASSERT_TRUE(ReadOne(r.reader, MF_SOURCE_READER_FIRST_VIDEO_STREAM, &frame, &time));
    // Key frames every 10 frames.
    const int key = target / 10 * 10;
    // Targets 15, 3 and 27 must give frames 10, 0 and 20. Both the time stamp and the picture are
    // checked, so a key frame stamped with the target's time would fail.
    EXPECT_EQ(static_cast<int>((time * m.rate + kSecond / 2) / kSecond), key);
    EXPECT_EQ(PaintedFrameNumber(frame[0]), key);
  }
}

TEST_P(MfMovie, SoundIsPcmOfItsLength) {
  const MovieRecipe& m = GetParam();
  Reader r(path_);
  ASSERT_EQ(r.result, S_OK);
  IMFMediaType* t = nullptr;
  // No output type is set first, so PCM must already be the current type of the sound.
  ASSERT_EQ(r.reader->GetCurrentMediaType(MF_SOURCE_READER_FIRST_AUDIO_STREAM, &t), S_OK);
  WAVEFORMATEX* f = nullptr;
  ASSERT_EQ(MFCreateWaveFormatExFromMFMediaType(t, &f, nullptr, 0), S_OK);
  t->Release();
  EXPECT_EQ(f->wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(f->nSamplesPerSec, static_cast<DWORD>(m.soundRate));
  EXPECT_EQ(f->wBitsPerSample, 16);
  // The block is one sample across the channels, 4 bytes for 16-bit stereo, so bytes / block
  // counts samples per channel. It is copied out before the format is freed.
  const int block = f->nBlockAlign;
  std::free(f);
  std::vector<BYTE> pcm;
  LONGLONG time = 0;
  std::size_t bytes = 0;
  while (ReadOne(r.reader, MF_SOURCE_READER_FIRST_AUDIO_STREAM, &pcm, &time)) bytes += pcm.size();
  // An AAC stream may end within one frame (1024 samples) of the tone.
  EXPECT_NEAR(static_cast<double>(bytes / block), m.soundSeconds * m.soundRate, 1024);
}

INSTANTIATE_TEST_SUITE_P(Ffmpeg, MfMovie, ::testing::Values(kMp4Movie, kAviMovie), SpecName);

TEST(MfMovieFile, AMissingOrUnreadableFileIsRefused) {
  ScratchFolder scratch;
  EXPECT_NE(Reader(scratch.Path("none.mp4")).result, S_OK);
  // This file exists, so the refusal has to come from its contents and not from the open.
  WriteFileBytes(scratch.Path("noise.mp4"), Bytes(3000, 0x5A));
  EXPECT_NE(Reader(scratch.Path("noise.mp4")).result, S_OK);
}
