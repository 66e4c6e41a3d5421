// The DirectShow MP3 kind decoding whole files through the filter graph, its
// failures, and the library's memory reader and sample grabber filters.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Source/Library/Main/VrSoundConvert.h"
#include "Source/Library/Main/VrUseCLib_DirectShow.h"
#include "Source/Library/Main/Windows/VrSoundConvertWin.h"
#include "Source/Library/Main/Windows/VrUseCStrmBaseFilter.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "tests/fixtures/ConvertedSound.h"
#include "tests/fixtures/DecodedCompare.h"
#include "tests/fixtures/LogCapture.h"
#include "tests/fixtures/SoundFiles.h"
#include "tests/fixtures/SoxMp3Cases.h"

using namespace ViRer;

namespace {

// Starts from the mask that skips every kind and clears one bit, leaving a single converter to
// try. Without this, another kind could decode the file and hide a failure.
constexpr int kOnlyDShow = SOUND_CONVERTER_SKIP_ALL & ~SOUND_CONVERTER_SKIP_DSHOW_MP3;
constexpr int kOnlyAcmMp3 = SOUND_CONVERTER_SKIP_ALL & ~SOUND_CONVERTER_SKIP_ACM_MP3;
// DirectShow counts time in units of 100 ns, so this is one second. The memory reader takes a
// sample's times as byte positions, one second for each byte.
constexpr LONGLONG kUnits = 10000000;

class DShowKind : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadSystemFunctionTable();
    ASSERT_EQ(LoadAcmFunctions(), 0);
  }
  // Undoes the set-up in reverse order and puts back the switches and the quit flag. These outlive
  // the fixture object, so a value left behind would make later tests fail.
  void TearDown() override {
    DShow_SetAudioRendererMissing(false);
    DShow_SetDecoderOutputsFloat(false);
    g_WindowSystemState.QuitRequestFlag = 0;
    UnloadAcmFunctions();
    ReleaseSystemFunctionTable();
  }
  // The set-up's log for a file that the kind refuses.
  std::u16string RefusalLog(const Bytes& file) {
    // The converter is created and destroyed inside the callback, so what it logs while being set
    // up falls within the capture.
    return CaptureLibraryLog([&] {
      Converted k(file, kOnlyDShow);
      EXPECT_EQ(k.result, -1);
    });
  }
  ScratchFolder scratch_;
};

class DShowMp3Files : public DShowKind, public ::testing::WithParamInterface<SoxMp3Case> {};

}  // namespace

TEST_P(DShowMp3Files, DecodeAsTheAcmKindAndSoxDo) {
  const SoxMp3Case& f = GetParam();
  const Bytes file = MakeSoxMp3(scratch_, f.name, f.rate, f.channels, f.options, 2.0);
  ASSERT_FALSE(file.empty());
  Converted ds(file, kOnlyDShow);
  ASSERT_EQ(ds.result, 0);
  EXPECT_EQ(ds.c.Kind, SOUND_CONVERTER_DSHOW_MP3);
  EXPECT_EQ(ds.c.OutFormat.nChannels, f.channels);
  EXPECT_EQ(ds.c.OutFormat.nSamplesPerSec, static_cast<DWORD>(f.rate));
  EXPECT_EQ(ds.c.OutFormat.wBitsPerSample, 16);
  // The output block holds one second of sound: 176,400 bytes for 16-bit stereo at 44,100 Hz.
  EXPECT_EQ(ds.c.DestDataSize, static_cast<LONGLONG>(ds.c.OutFormat.nAvgBytesPerSec));
  const std::vector<std::int16_t> out = ds.ReadAll16();
  EXPECT_EQ(SoundConverter_GetTotalSize(&ds.c), static_cast<LONGLONG>(out.size() * 2));
  ExpectAsTheAcmKindAndSox(out, file, scratch_.Path(f.name), f);
}

INSTANTIATE_TEST_SUITE_P(Sox, DShowMp3Files, ::testing::ValuesIn(kSoxMp3Cases), SoxMp3CaseName);

TEST_F(DShowKind, PcmOfMoreThanTenTimesTheFileGrowsAndStaysWhole) {
  // At 8 kbit/s the file takes about 1,000 bytes a second, while its 16-bit mono PCM at 8,000 Hz
  // takes 16,000. That ratio of about 16 exceeds the first capacity of ten times the file size and
  // forces the buffer to grow.
  const Bytes file = MakeSoxMp3(scratch_, "low.mp3", 8000, 1, "-C 8", 6.0);
  ASSERT_FALSE(file.empty());
  Converted ds(file, kOnlyDShow);
  ASSERT_EQ(ds.result, 0);
  // Makes sure the file really is such a case; without a growth the checks below would prove
  // little.
  ASSERT_GT(ds.c.Area.DShow.PcmLength, 10 * static_cast<LONGLONG>(file.size()));
  EXPECT_EQ(ds.c.Area.DShow.PcmCapacity,
            DShowMp3_GrownCapacity(10 * static_cast<LONGLONG>(file.size()), ds.c.Area.DShow.PcmLength));
  // The same file decoded by the other kind gives the reference. A growth that lost or moved bytes
  // would show up as a difference.
  Converted acm(file, kOnlyAcmMp3);
  EXPECT_EQ(ds.ReadAll16(), acm.ReadAll16());
}

TEST_F(DShowKind, SeeksAreExactToTheSample) {
  const Bytes file = MakeSoxMp3(scratch_, "seek.mp3", 44100, 2, "-C 128", 3.0);
  Converted whole(file, kOnlyDShow);
  ASSERT_EQ(whole.result, 0);
  const std::vector<std::int16_t> all = whole.ReadAll16();
  Converted s(file, kOnlyDShow);
  ASSERT_EQ(s.result, 0);
  // The targets go forward, back, to the start and far ahead again, so that no seek can rely on
  // the position left by the one before. The second, 23,043, lies 3 samples past a boundary of
  // 1,152-sample frames.
  for (LONGLONG target : {LONGLONG{50000}, LONGLONG{1152 * 20 + 3}, LONGLONG{0}, LONGLONG{100001}}) {
    SCOPED_TRACE(target);
    ASSERT_EQ(SoundConverter_SeekSample(&s.c, target), 0);
    // Positions are counted in bytes, and one stereo sample of 16 bits takes 4. The comparison
    // below indexes 16-bit values instead, hence its factor of 2.
    EXPECT_EQ(s.c.DestDataCompNumAll, target * 4);
    const std::vector<std::int16_t> got = s.Read16(700);
    ASSERT_EQ(got.size(), 700u);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), all.begin() + target * 2));
  }
}

TEST_F(DShowKind, RefusalsAreLoggedAndFail) {
  const Bytes file = MakeSoxMp3(scratch_, "r.mp3", 22050, 1, "", 0.5);
  ASSERT_FALSE(file.empty());
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas can capture nothing and work through global
    // switches alone.
    void (*arrange)();
    const char16_t* message;
  } cases[] = {
      {"no audio renderer", [] { DShow_SetAudioRendererMissing(true); },
       u"既存レンダラーをNullレンダラーと交換する処理が失敗しました"},
      {"float output", [] { DShow_SetDecoderOutputsFloat(true); }, u"サポート外のオーディオフォーマットです。"},
      {"program closing", [] { g_WindowSystemState.QuitRequestFlag = 1; },
       u"MP3変換の途中でソフトが終了しました"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    k.arrange();
    EXPECT_NE(RefusalLog(file).find(k.message), std::u16string::npos);
    // Clears the switch this case has set, then builds the fixture up again. The set-up must
    // follow because the next case needs the loaded functions, and the framework calls the
    // tear-down once more at the end.
    TearDown();
    SetUp();
  }
  // Bytes of 0x11 never contain the 0xFF that begins an MPEG audio frame, so no graph can be built
  // for them.
  EXPECT_NE(RefusalLog(Bytes(3000, 0x11)).find(u"グラフの構築に失敗しました"), std::u16string::npos);
}

TEST(DShowMemReader, AReadPastTheBlockIsCutToItsEndAndCountsAsWhole) {
  std::vector<BYTE> block(100);
  // Each byte equals its own position, so the first byte of a sample tells where the read began.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<BYTE>(i);
  D_CMemStream stream(block.data(), static_cast<LONGLONG>(block.size()));
  D_CMediaType type;
  type.SetType(MEDIATYPE_Stream);
  HRESULT hr = E_FAIL;
  D_CMemReader* reader = D_CMemReader::Create(&stream, &type, &hr);
  ASSERT_NE(reader, nullptr);
  // The test holds its own reference, given back by the last line. The stream, type and block are
  // locals declared earlier, so they outlive the reader.
  reader->AddRef();
  IAsyncReader* async = nullptr;
  ASSERT_EQ(reader->OutputPin()->QueryInterface(IID_IAsyncReader, reinterpret_cast<void**>(&async)), S_OK);
  // Asks for a single buffer of 64 bytes. Each sample must therefore be released before the next
  // GetBuffer, which would otherwise wait for a free one.
  ALLOCATOR_PROPERTIES wanted{1, 64, 0, 0};
  IMemAllocator* allocator = nullptr;
  ASSERT_EQ(async->RequestAllocator(nullptr, &wanted, &allocator), S_OK);
  // The requested alignment of 0 is raised to 1, the smallest one an allocator can work with.
  EXPECT_EQ(wanted.cbAlign, 1);
  ASSERT_EQ(allocator->Commit(), S_OK);
  struct Read {
    LONGLONG from, to;
    long got;
    BYTE first;
  } reads[] = {{90, 110, 10, 90}, {0, 32, 32, 0}, {60, 100, 40, 60}};
  for (const Read& r : reads) {
    SCOPED_TRACE(r.from);
    IMediaSample* sample = nullptr;
    ASSERT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
    // The first case asks for bytes 90 to 110 of a 100-byte block. It gets 10 bytes, and its stop
    // time moves back to 100 seconds.
    REFERENCE_TIME start = r.from * kUnits, stop = r.to * kUnits;
    sample->SetTime(&start, &stop);
    // The 7 is a token of the caller that has to come back unchanged with the finished sample.
    ASSERT_EQ(async->Request(sample, 7), S_OK);
    IMediaSample* done = nullptr;
    DWORD_PTR user = 0;
    EXPECT_EQ(async->WaitForNext(1000, &done, &user), S_OK);
    ASSERT_EQ(done, sample);
    EXPECT_EQ(user, 7u);
    EXPECT_EQ(done->GetActualDataLength(), r.got);
    BYTE* data = nullptr;
    done->GetPointer(&data);
    EXPECT_EQ(data[0], r.first);
    done->GetTime(&start, &stop);
    EXPECT_EQ(stop, (r.from + r.got) * kUnits);
    done->Release();
  }
  IMediaSample* none = nullptr;
  DWORD_PTR user = 0;
  // Nothing is queued any more, so the wait must end by its timeout.
  EXPECT_EQ(async->WaitForNext(10, &none, &user), VFW_E_TIMEOUT);
  async->BeginFlush();
  IMediaSample* s = nullptr;
  ASSERT_EQ(allocator->GetBuffer(&s, nullptr, nullptr, 0), S_OK);
  REFERENCE_TIME start = 0, stop = 10 * kUnits;
  s->SetTime(&start, &stop);
  EXPECT_EQ(async->Request(s, 0), VFW_E_WRONG_STATE);
  // The wait has no time limit and returns just because a flush is in progress; a reader that
  // ignored the flush would hang here.
  EXPECT_EQ(async->WaitForNext(INFINITE, &none, &user), VFW_E_WRONG_STATE);
  async->EndFlush();
  // The refused request leaves the sample with the test, which has to release it before the
  // allocator is decommitted.
  s->Release();
  allocator->Decommit();
  allocator->Release();
  async->Release();
  reader->Release();
}

TEST(DShowMemReader, OffersItsTypeAndConnectsOnlyToAPullPeer) {
  std::vector<BYTE> block(10);
  D_CMemStream stream(block.data(), 10);
  D_CMediaType type;
  type.SetType(MEDIATYPE_Stream);
  type.SetSubtype(MEDIASUBTYPE_MPEG1Audio);
  HRESULT hr = E_FAIL;
  D_CMemReader* a = D_CMemReader::Create(&stream, &type, &hr);
  D_CMemReader* b = D_CMemReader::Create(&stream, &type, &hr);
  a->AddRef();
  b->AddRef();
  D_CBasePin* pin = a->OutputPin();
  D_CMediaType offered, none;
  EXPECT_EQ(pin->GetMediaType(0, &offered), S_OK);
  EXPECT_TRUE(offered.subtype == MEDIASUBTYPE_MPEG1Audio);
  // This is a success code, as is S_FALSE below, so the exact value is compared; a SUCCEEDED check
  // would take either for an accepted type.
  EXPECT_EQ(pin->GetMediaType(1, &none), VFW_S_NO_MORE_ITEMS);
  D_CMediaType other = type;
  other.SetSubtype(MEDIASUBTYPE_PCM);
  EXPECT_EQ(pin->CheckMediaType(&other), S_FALSE);
  // Both pins are outputs, and the second reader exists just to provide such a peer.
  EXPECT_EQ(pin->Connect(b->OutputPin(), nullptr), VFW_E_INVALID_DIRECTION);
  // A grabber's input pin never asks for IAsyncReader: the connection fails.
  D_CSampleGrabber* grabber = D_CSampleGrabber::CreateInstance(nullptr, &hr);
  grabber->AddRef();
  EXPECT_TRUE(FAILED(pin->Connect(grabber->GetPin(0), nullptr)));
  EXPECT_FALSE(pin->IsConnected());
  AM_MEDIA_TYPE connected{};
  // The failed attempt must leave the grabber's side unconnected too, not just the reader's pin.
  EXPECT_EQ(grabber->GetConnectedMediaType(&connected), VFW_E_NOT_CONNECTED);
  grabber->Release();
  a->Release();
  b->Release();
}
