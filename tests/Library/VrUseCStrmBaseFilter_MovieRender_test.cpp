// The movie renderer fed crafted samples: the media-type check, the frame
// layouts of its formats (bottom-up RGB, YUV converted or split into planes
// by the device's shader level, the plane sizes) and refused types; then
// at the end of a movie's filter graph.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "Source/Library/Main/VrBaseImage_Video.h"
#include "Source/Library/Main/Windows/VrUseCStrmBaseFilter.h"
#include "platform/kernel/KernelUtf8.h"
#include "tests/fixtures/MovieFiles.h"

using namespace ViRer;

namespace {

int g_ShaderLevel = 0;
// The renderer asks for the shader level through a function without arguments, so a test passes
// the level in by this global. It has to be set before connecting.
int TestShaderLevel() { return g_ShaderLevel; }

// Builds a video media type whose format block is a VIDEOINFOHEADER followed directly by extra,
// which is where a palette goes. Apart from the structure size, width and height the header stays
// zero, so the subtype alone names the pixel format. A negative height means rows from top to
// bottom.
D_CMediaType VideoType(const GUID& subtype, int width, int height, const std::vector<BYTE>& extra = {}) {
  D_CMediaType t;
  t.SetType(MEDIATYPE_Video);
  t.SetSubtype(subtype);
  t.SetFormatType(FORMAT_VideoInfo);
  std::vector<BYTE> block(sizeof(VIDEOINFOHEADER) + extra.size());
  VIDEOINFOHEADER v{};
  v.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  v.bmiHeader.biWidth = width;
  v.bmiHeader.biHeight = height;
  std::memcpy(block.data(), &v, sizeof(v));
  std::copy(extra.begin(), extra.end(), block.begin() + sizeof(v));
  t.SetFormat(block.data(), static_cast<ULONG>(block.size()));
  return t;
}

// Samples of a committed allocator, filled with given bytes.
class Samples {
 public:
  // Asks for two buffers of the given size with alignment 1 and no prefix. Commit has to follow
  // SetProperties, because GetBuffer hands out nothing from an allocator that isn't committed. The
  // reference taken first is given back in the destructor.
  explicit Samples(long size) {
    allocator_->AddRef();
    ALLOCATOR_PROPERTIES want{2, size, 1, 0}, got{};
    allocator_->SetProperties(&want, &got);
    allocator_->Commit();
  }
  ~Samples() {
    allocator_->Decommit();
    allocator_->Release();
  }
  // Passes one sample straight to the renderer, without a graph or clock. The bytes may be fewer
  // than the buffer holds, since the actual length is set to match, but not more, because the copy
  // isn't checked. Releasing the sample returns its buffer to the pool; with only two buffers,
  // keeping them would leave a later GetBuffer waiting.
  HRESULT Render(D_CMovieRender& r, const std::vector<BYTE>& bytes) {
    IMediaSample* s = nullptr;
    if (allocator_->GetBuffer(&s, nullptr, nullptr, 0) != S_OK) return E_FAIL;
    BYTE* p = nullptr;
    s->GetPointer(&p);
    std::memcpy(p, bytes.data(), bytes.size());
    s->SetActualDataLength(static_cast<long>(bytes.size()));
    const HRESULT hr = r.DoRenderSample(s);
    s->Release();
    return hr;
  }

 private:
  D_CMemAllocator* allocator_ = new D_CMemAllocator;
};

// Holds one renderer that isn't in any graph. The tests connect it by calling the type check and
// the type setting themselves, in the order a pin connection uses, and then read its public
// fields.
class MovieRender : public ::testing::Test {
 protected:
  MovieRender() : render_(new D_CMovieRender(nullptr, &result_)) {
    // The test keeps its own reference and gives it back in the destructor, so the renderer lives
    // as long as the fixture.
    render_->AddRef();
    render_->QueryShaderLevel = &TestShaderLevel;
  }
  ~MovieRender() override { render_->Release(); }
  HRESULT Connect(const D_CMediaType& t) {
    // A type that fails the check is never set, and the refusal code goes back to the caller.
    const HRESULT hr = render_->CheckMediaType(&t);
    return hr == S_OK ? render_->SetMediaType(&t) : hr;
  }
  // A YV12 stream connected on a device of the shader level.
  static constexpr int kYv12Width = 64, kYv12Height = 48;
  HRESULT ConnectYv12(int shaderLevel) {
    g_ShaderLevel = shaderLevel;
    return Connect(VideoType(MEDIASUBTYPE_YV12, kYv12Width, kYv12Height));
  }
  std::vector<BYTE> Pattern(std::size_t n, int seed) {
    std::vector<BYTE> b(n);
    // Different seeds differ in every byte: seeds 1 and 2 lie 7 apart at each index. The i / 97
    // term breaks the 256-byte repeat that i * 31 alone would have, so swapped or shifted rows
    // don't go unnoticed.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<BYTE>((i * 31 + seed * 7 + i / 97) & 0xFF);
    return b;
  }
  // Must be declared before render_: it is set to E_FAIL first and then overwritten by the
  // renderer's constructor. In the other order the E_FAIL would wipe out the constructor's result.
  HRESULT result_ = E_FAIL;
  D_CMovieRender* render_;
};

}  // namespace

TEST_F(MovieRender, StartsEmptyAndAcceptsTheElevenFormatsWithTheirPitches) {
  EXPECT_EQ(result_, S_OK);
  EXPECT_EQ(render_->SetMediaTypeFlag, 0);
  EXPECT_EQ(render_->ImageBuffer, nullptr);
  struct Row {
    GUID subtype;
    int code, pitch;  // at width 33
  };
  // Pitches are rounded up to four bytes. At width 33, RGB24 needs 99 and gets 100, the 16-bit
  // formats need 66 and get 68, and RGB8 gets 36. The YUV formats are converted to 32-bit pixels,
  // so their pitch is 33 * 4 = 132 whatever the layout of the source.
  const Row rows[] = {
      {MEDIASUBTYPE_RGB24, 0, 100}, {MEDIASUBTYPE_RGB32, 1, 132}, {MEDIASUBTYPE_YV12, 2, 132},
      {MEDIASUBTYPE_NV12, 3, 132},  {MEDIASUBTYPE_YUY2, 4, 132},  {MEDIASUBTYPE_UYVY, 5, 132},
      {MEDIASUBTYPE_YVYU, 6, 132},  {MEDIASUBTYPE_NV11, 7, 132},  {MEDIASUBTYPE_RGB565, 8, 68},
      {MEDIASUBTYPE_RGB555, 9, 68}, {MEDIASUBTYPE_RGB8, 10, 36},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    // The same renderer is connected again for each row, so this also checks that a new type
    // replaces the buffer and values of the one before.
    ASSERT_EQ(Connect(VideoType(row.subtype, 33, 10)), S_OK);
    EXPECT_EQ(render_->FormatCode, row.code);
    EXPECT_EQ(render_->Pitch, row.pitch);
    // Codes 2 to 7 are the YUV formats, the ones that need converting; the RGB formats are kept as
    // they come.
    EXPECT_EQ(render_->ConvertFlag, row.code >= 2 && row.code <= 7 ? 1 : 0);
    EXPECT_EQ(render_->SetMediaTypeFlag, 1);
    EXPECT_NE(render_->ImageBuffer, nullptr);
  }
}

TEST_F(MovieRender, RefusesWhatIsNotUncompressedVideoOfItsFormats) {
  // Gives the renderer an accepted code first, so the last check can show that four refusals in a
  // row leave it alone.
  ASSERT_EQ(Connect(VideoType(MEDIASUBTYPE_YUY2, 16, 16)), S_OK);
  EXPECT_EQ(render_->CheckMediaType(nullptr), E_POINTER);
  D_CMediaType wave = VideoType(MEDIASUBTYPE_RGB24, 16, 16);
  // The major type and subtype would be accepted here; only the format type is wrong, and that has
  // a return code of its own, E_INVALIDARG.
  wave.SetFormatType(FORMAT_WaveFormatEx);
  EXPECT_EQ(render_->CheckMediaType(&wave), E_INVALIDARG);
  D_CMediaType audio = VideoType(MEDIASUBTYPE_PCM, 16, 16);
  // The format block still says video, so this gets past the format type and is refused for its
  // major type and subtype, with E_FAIL.
  audio.SetType(MEDIATYPE_Audio);
  EXPECT_EQ(render_->CheckMediaType(&audio), E_FAIL);
  // I420 has the same plane sizes as YV12 but isn't one of the accepted subtypes.
  const D_CMediaType other = VideoType(DShow_FourCCSubtype('I', '4', '2', '0'), 16, 16);
  EXPECT_EQ(render_->CheckMediaType(&other), E_FAIL);
  EXPECT_EQ(render_->FormatCode, D_MOVIERENDER_YUY2);  // the last accepted code stays
}

TEST_F(MovieRender, BottomUpRgb24RowsComeOutTopDownAndTopDownOnesUnchanged) {
  // A row of 30 pixels has 90 bytes and is padded to 92. The padding is copied along with the row,
  // which is why whole pitches are compared below.
  const int w = 30, h = 240, pitch = (w * 3 + 3) & ~3;
  Samples samples(pitch * h);
  const std::vector<BYTE> frame = Pattern(static_cast<std::size_t>(pitch) * h, 1);
  ASSERT_EQ(Connect(VideoType(MEDIASUBTYPE_RGB24, w, h)), S_OK);
  EXPECT_EQ(render_->BottomUpFlag, 1);
  ASSERT_EQ(samples.Render(*render_, frame), S_OK);
  EXPECT_EQ(render_->NewFrameFlag, 1);
  // Row 0 of the result must be source row 239, and row 239 must be source row 0.
  for (int row = 0; row < h; ++row)
    ASSERT_EQ(std::memcmp(render_->ImageBuffer + row * pitch, frame.data() + (h - 1 - row) * pitch, pitch), 0) << row;
  ASSERT_EQ(Connect(VideoType(MEDIASUBTYPE_RGB24, w, -h)), S_OK);
  EXPECT_EQ(render_->BottomUpFlag, 0);
  // The sample rendered before set this flag, so connecting again must have cleared it.
  EXPECT_EQ(render_->NewFrameFlag, 0);
  ASSERT_EQ(samples.Render(*render_, frame), S_OK);
  EXPECT_EQ(std::memcmp(render_->ImageBuffer, frame.data(), frame.size()), 0);
}

TEST_F(MovieRender, Yv12BelowShaderLevel200MakesXrgbFramesFromEverySample) {
  const int w = kYv12Width, h = kYv12Height;
  // 64 * 48 is 3072 bytes of brightness, followed by two quarter-size colour planes of 768 each:
  // 4608 in all.
  const std::size_t bytes = w * h * 3 / 2;
  Samples samples(static_cast<long>(bytes));
  ASSERT_EQ(ConnectYv12(100), S_OK);
  EXPECT_EQ(render_->NoPlanesFlag, 1);
  EXPECT_EQ(render_->Pitch, w * 4);
  EXPECT_EQ(render_->BottomUpFlag, 0);  // YUV rows are never reversed
  // Two different samples are needed, because the conversion must run for both; at shader level
  // 200 it runs for the first one only.
  for (int seed : {1, 2}) {
    SCOPED_TRACE(seed);
    const std::vector<BYTE> frame = Pattern(bytes, seed);
    // The renderer only sets this flag; whoever takes the frame clears it.
    render_->NewFrameFlag = 0;
    ASSERT_EQ(samples.Render(*render_, frame), S_OK);
    EXPECT_EQ(render_->NewFrameFlag, 1);
    EXPECT_EQ(render_->YPlane, nullptr);
    BASEIMAGE expected{};
    ASSERT_EQ(MakeXRGB8BaseImage(w, h, &expected), 0);
    // The expected picture comes from the library's own converter, so this test shows that the
    // renderer converts with the right size and layout. It doesn't check the colour arithmetic.
    YuvYV12ToXRGB32(frame.data(), w, h, &expected);
    EXPECT_EQ(std::memcmp(render_->ImageBuffer, expected.pixels, static_cast<std::size_t>(w) * 4 * h), 0);
    FreeBaseImage(&expected);
  }
}

TEST_F(MovieRender, Yv12AtShaderLevel200SplitsPlanesAndMakesRgbFromTheFirstSampleOnly) {
  const int w = kYv12Width, h = kYv12Height;
  const std::size_t bytes = w * h * 3 / 2;
  Samples samples(static_cast<long>(bytes));
  ASSERT_EQ(ConnectYv12(200), S_OK);
  EXPECT_EQ(render_->NoPlanesFlag, 0);
  // The brightness plane is 64x48 with one byte per pixel. The colour plane has 32x24 pairs of two
  // bytes, so its pitch is 64 as well.
  EXPECT_EQ((std::vector<int>{render_->YWidth, render_->YHeight, render_->YPitch}), (std::vector<int>{w, h, w}));
  EXPECT_EQ((std::vector<int>{render_->UVWidth, render_->UVHeight, render_->UVPitch}),
            (std::vector<int>{w / 2, h / 2, w}));
  ASSERT_NE(render_->YPlane, nullptr);
  // Both planes lie in one block, with the colour pairs right behind the 3072 brightness bytes.
  EXPECT_EQ(render_->UVPlane, render_->YPlane + w * h);
  const std::vector<BYTE> first = Pattern(bytes, 1), second = Pattern(bytes, 2);
  ASSERT_EQ(samples.Render(*render_, first), S_OK);
  EXPECT_EQ(render_->RGBMadeFlag, 1);
  // A copy is needed, because the second sample could overwrite the buffer that it is later
  // compared with.
  const std::vector<BYTE> rgb(render_->ImageBuffer, render_->ImageBuffer + w * 4 * h);
  render_->NewFrameFlag = 0;
  ASSERT_EQ(samples.Render(*render_, second), S_OK);
  EXPECT_EQ(render_->NewFrameFlag, 1);
  // The RGB frame stays the first sample's; the planes follow the second.
  EXPECT_EQ(std::memcmp(render_->ImageBuffer, rgb.data(), rgb.size()), 0);
  EXPECT_EQ(std::memcmp(render_->YPlane, second.data(), w * h), 0);
  // YV12 stores the V plane before the U plane, while the renderer's pairs have U first. For row 1
  // and x 2, bytes 68 and 69 of the colour plane must be u[34] and v[34].
  const BYTE* v = second.data() + w * h;
  const BYTE* u = v + w * h / 4;
  for (int row = 0; row < h / 2; ++row) {
    for (int x = 0; x < w / 2; ++x) {
      ASSERT_EQ(render_->UVPlane[row * w + 2 * x], u[row * (w / 2) + x]);
      ASSERT_EQ(render_->UVPlane[row * w + 2 * x + 1], v[row * (w / 2) + x]);
    }
  }
}

TEST_F(MovieRender, PackedAndQuarterWidthFormatsHaveTheirPlaneSizes) {
  // Set before connecting, since the renderer decides then whether it splits frames into planes.
  g_ShaderLevel = 200;
  struct Case {
    GUID subtype;
    int uvWidth, uvPitch;
  };
  for (const Case& c :
       {Case{MEDIASUBTYPE_YUY2, 320, 640}, Case{MEDIASUBTYPE_UYVY, 320, 640}, Case{MEDIASUBTYPE_NV11, 160, 320}}) {
    ASSERT_EQ(Connect(VideoType(c.subtype, 640, 20)), S_OK);
    SCOPED_TRACE(render_->FormatCode);
    EXPECT_EQ((std::vector<int>{render_->YWidth, render_->YHeight, render_->YPitch}), (std::vector<int>{640, 20, 640}));
    EXPECT_EQ((std::vector<int>{render_->UVWidth, render_->UVHeight, render_->UVPitch}),
              (std::vector<int>{c.uvWidth, 20, c.uvPitch}));
    EXPECT_EQ(render_->UVPlane, render_->YPlane + 640 * 20);
  }
}

TEST_F(MovieRender, APaletteFollowsTheHeaderForRgb8) {
  // 256 colours of four bytes each, placed straight after the VIDEOINFOHEADER in the format block.
  std::vector<BYTE> palette(1024);
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<BYTE>(i * 3);
  ASSERT_EQ(Connect(VideoType(MEDIASUBTYPE_RGB8, 8, 2, palette)), S_OK);
  EXPECT_EQ(std::memcmp(render_->Palette, palette.data(), 1024), 0);
}

TEST_F(MovieRender, ASampleShorterThanAFrameIsNotRendered) {
  const int w = 16, h = 16;
  Samples samples(w * 2 * h);
  ASSERT_EQ(Connect(VideoType(MEDIASUBTYPE_YUY2, w, h)), S_OK);
  // 511 bytes for a frame of 512. The call still returns S_OK, so a short sample is dropped
  // without stopping the stream, and both flags stay clear. The full sample after it shows that
  // the renderer goes on as usual.
  ASSERT_EQ(samples.Render(*render_, Pattern(w * 2 * h - 1, 1)), S_OK);
  EXPECT_EQ(render_->NewFrameFlag, 0);
  EXPECT_EQ(render_->RGBMadeFlag, 0);
  ASSERT_EQ(samples.Render(*render_, Pattern(w * 2 * h, 1)), S_OK);
  EXPECT_EQ(render_->NewFrameFlag, 1);
}

// The renderer at the end of a movie's filter graph, over movies made by
// ffmpeg: the frames arrive in order and never before their time, the
// sound goes to the audio renderer, and seeking, rate, state and volume.
namespace {

// DirectShow media time counts units of 100 nanoseconds, so one second is ten million of them.
constexpr LONGLONG kSecond = 10000000;

// Plays a generated movie through a filter graph with the tested renderer in it. SetUp builds the
// graph and adds the renderer, Render connects the file, and TakeFrame polls for pictures while
// the graph runs.
class MovieRenderGraph : public ::testing::TestWithParam<MovieRecipe> {
 protected:
  void SetUp() override {
    // At level 200 the renderer fills YPlane, which TakeFrame reads; below it there would be no
    // planes and no frame would ever be found.
    g_ShaderLevel = 200;
    path_ = MakeFfmpegMovie(scratch_, GetParam());
    ASSERT_FALSE(path_.empty()) << "the ffmpeg program (with libx264 and the AAC encoder) is needed";
    graph_ = static_cast<IGraphBuilder*>(static_cast<IUnknown*>(DShow_CreateFilterGraph()));
    ASSERT_NE(graph_, nullptr);
    ASSERT_EQ(graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control_)), S_OK);
    ASSERT_EQ(graph_->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking_)), S_OK);
    ASSERT_EQ(graph_->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&event_)), S_OK);
    HRESULT result = E_FAIL;
    render_ = new D_CMovieRender(nullptr, &result);
    render_->AddRef();
    render_->QueryShaderLevel = &TestShaderLevel;
    // The renderer has to be in the graph before RenderFile runs, so that the graph can connect
    // the video to it.
    ASSERT_EQ(graph_->AddFilter(render_, u"MovieRenderer"), S_OK);
  }
  // Also runs when SetUp stopped half way, hence the null checks. The graph is stopped first, so
  // no more samples are being delivered while the interfaces and the renderer are released.
  void TearDown() override {
    if (control_ != nullptr) control_->Stop();
    for (IUnknown* u : std::initializer_list<IUnknown*>{event_, seeking_, control_, graph_})
      if (u != nullptr) u->Release();
    if (render_ != nullptr) render_->Release();
  }
  HRESULT Render() {
    const std::u16string file = Kernel_ToUtf16(path_);
    return graph_->RenderFile(reinterpret_cast<const WCHAR*>(file.c_str()), nullptr);
  }
  // The number painted into the newest frame, or -1 when none is new.
  int TakeFrame() {
    // Samples arrive on another thread while the graph runs, so the flag and the plane are read
    // under the renderer's lock. Clearing the flag marks the frame as taken, and a second call
    // returns -1 until another one arrives.
    std::lock_guard<std::mutex> hold(render_->FrameLock);
    if (!render_->NewFrameFlag || render_->YPlane == nullptr) return -1;
    render_->NewFrameFlag = 0;
    // The frame number is recovered from the brightness of the top left pixel.
    return PaintedFrameNumber(render_->YPlane[0]);
  }
  ScratchFolder scratch_;
  std::string path_;
  IGraphBuilder* graph_ = nullptr;
  IMediaControl* control_ = nullptr;
  IMediaSeeking* seeking_ = nullptr;
  IMediaEvent* event_ = nullptr;
  D_CMovieRender* render_ = nullptr;
};

std::string SpecName(const ::testing::TestParamInfo<MovieRecipe>& info) {
  // Keeps what follows the first dot, since a dot isn't allowed in a test name: "x.avi" becomes
  // "avi". A name without a dot is kept whole, because find then returns npos and npos + 1 is 0.
  return std::string(info.param.name).substr(std::string(info.param.name).find('.') + 1);
}

}  // namespace

TEST_P(MovieRenderGraph, PlaysEveryFrameInOrderNotBeforeItsTimeWithItsSound) {
  const MovieRecipe& m = GetParam();
  // The counter is a running total, so only the difference over this test belongs to this movie.
  const long long soundBefore = DShow_AudioRendererBytes();
  ASSERT_EQ(Render(), S_OK);
  EXPECT_EQ(render_->FormatCode, D_MOVIERENDER_YV12);
  LONGLONG value = 0;
  EXPECT_EQ(seeking_->GetDuration(&value), S_OK);
  EXPECT_NEAR(static_cast<double>(value), static_cast<double>(m.frames) * kSecond / m.rate, kSecond / 100.0);
  // In frame units the stop position is the frame count itself. The time format must be set back
  // afterwards, because the position at the end of the test is compared in media time.
  ASSERT_EQ(seeking_->SetTimeFormat(&TIME_FORMAT_FRAME), S_OK);
  EXPECT_EQ(seeking_->GetStopPosition(&value), S_OK);
  EXPECT_EQ(value, m.frames);
  ASSERT_EQ(seeking_->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME), S_OK);

  std::vector<int> numbers;
  // Taken before Run, so the measured time is at least the time the graph has been running and a
  // frame that is on time can't look early.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(control_->Run(), S_OK);
  long code = 0;
  for (bool done = false; !done;) {
    // Waits up to 5 ms for the end, which also sets the pace of the polling. A frame is still
    // taken in the turn that reports the end, so the last picture isn't missed.
    done = event_->WaitForCompletion(5, &code) == S_OK;
    const int n = TakeFrame();
    if (n < 0) continue;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Frame n is due n / rate seconds after the start, less 20 ms of tolerance. At a rate of 25,
    // frame 50 mustn't be seen before 1.98 s.
    EXPECT_GE(elapsed, static_cast<double>(n) / m.rate - 0.02) << n;
    numbers.push_back(n);
    ASSERT_LT(elapsed, 60.0);
  }
  EXPECT_EQ(code, EC_COMPLETE);
  // The renderer's own count must be complete. The polled numbers may have gaps when two frames
  // arrive between polls, so for them only the order and the last number are checked.
  EXPECT_EQ(render_->RenderedCount(), m.frames);
  ASSERT_FALSE(numbers.empty());
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  EXPECT_EQ(numbers.back(), m.frames - 1);
  // The sound: 16-bit mono of the tone's length (AAC within a frame).
  const long long frames = (DShow_AudioRendererBytes() - soundBefore) / 2;
  EXPECT_NEAR(static_cast<double>(frames), m.soundSeconds * m.soundRate, 1024);
  EXPECT_EQ(seeking_->GetCurrentPosition(&value), S_OK);
  // At the end the position stands at the movie's full length instead of running on with the
  // clock.
  EXPECT_EQ(value, m.frames * kSecond / m.rate);
}

TEST_P(MovieRenderGraph, SeeksToAFrameRunsAtTheRateAndKeepsStateAndVolume) {
  const MovieRecipe& m = GetParam();
  ASSERT_EQ(Render(), S_OK);
  // The seek is made in the paused state, which must still hold afterwards.
  ASSERT_EQ(control_->Pause(), S_OK);
  ASSERT_EQ(seeking_->SetTimeFormat(&TIME_FORMAT_FRAME), S_OK);
  LONGLONG to = 15;
  // The position is given in frames, the current time format. After switching back to media time,
  // the same place must read 15 * kSecond / rate.
  ASSERT_EQ(seeking_->SetPositions(&to, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
  ASSERT_EQ(seeking_->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME), S_OK);
  LONGLONG at = 0;
  EXPECT_EQ(seeking_->GetCurrentPosition(&at), S_OK);
  EXPECT_EQ(at, 15 * kSecond / m.rate);
  OAFilterState state = -1;
  EXPECT_EQ(control_->GetState(0, &state), S_OK);
  EXPECT_EQ(state, State_Paused);
  ASSERT_EQ(control_->Run(), S_OK);
  int first = -1;
  // At most 2000 tries 2 ms apart, so a graph that delivers nothing fails the test after some four
  // seconds instead of hanging it.
  for (int i = 0; i < 2000 && first < 0; ++i) {
    first = TakeFrame();
    if (first < 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(first, 15);  // the frames before the target are decoded, not shown

  // The position follows the clock at the rate.
  ASSERT_EQ(seeking_->SetRate(2.0), S_OK);
  double rate = 0;
  EXPECT_EQ(seeking_->GetRate(&rate), S_OK);
  EXPECT_EQ(rate, 2.0);
  // Each reading is bracketed by the steady clock: the position moved twice
  // the time between the inner marks at least and between the outer ones at
  // most, however long the machine keeps the test from either reading.
  LONGLONG p0 = 0, p1 = 0;
  using Clock = std::chrono::steady_clock;
  const auto outerStart = Clock::now();
  seeking_->GetCurrentPosition(&p0);
  const auto innerStart = Clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto innerEnd = Clock::now();
  seeking_->GetCurrentPosition(&p1);
  const auto outerEnd = Clock::now();
  // Converts a clock interval to the 100-nanosecond units of media time.
  auto units = [](Clock::duration d) { return static_cast<double>(std::chrono::nanoseconds(d).count()) / 100; };
  // Once the movie has ended the position no longer follows the clock, so the comparison is made
  // only while it is still short of the end.
  if (p1 < m.frames * kSecond / m.rate) {
    // The slack is one millisecond, 10000 units. For the 200 ms sleep at double rate the position
    // must move by at least 4000000 - 10000 = 3990000 units.
    const double moved = static_cast<double>(p1 - p0), slack = kSecond / 1000.0;
    EXPECT_GE(moved, 2.0 * units(innerEnd - innerStart) - slack);
    EXPECT_LE(moved, 2.0 * units(outerEnd - outerStart) + slack);
  }

  // Paused, the position stands still.
  ASSERT_EQ(control_->Pause(), S_OK);
  // The clock runs on during the 30 ms, so equal readings show that the position no longer depends
  // on it.
  seeking_->GetCurrentPosition(&p0);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  seeking_->GetCurrentPosition(&p1);
  EXPECT_EQ(p0, p1);
  // A rate of zero is refused; standing still is what Pause is for.
  EXPECT_EQ(seeking_->SetRate(0.0), E_INVALIDARG);

  IBasicAudio* audio = nullptr;
  ASSERT_EQ(graph_->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio)), S_OK);
  long volume = 1;
  EXPECT_EQ(audio->get_Volume(&volume), S_OK);
  // Volume is given in hundredths of a decibel, from -10000 for silence to 0 for full, so a new
  // graph starts at full volume and -2500 is 25 dB lower. The two refused values lie one step
  // outside that range at either end.
  EXPECT_EQ(volume, 0);
  EXPECT_EQ(audio->put_Volume(-2500), S_OK);
  EXPECT_EQ(audio->put_Volume(1), E_INVALIDARG);
  EXPECT_EQ(audio->put_Volume(-10001), E_INVALIDARG);
  EXPECT_EQ(audio->get_Volume(&volume), S_OK);
  // The refused calls in between must not have changed the volume that was set.
  EXPECT_EQ(volume, -2500);
  audio->Release();
}

INSTANTIATE_TEST_SUITE_P(Ffmpeg, MovieRenderGraph, ::testing::Values(kMp4Movie, kAviMovie), SpecName);

TEST(MovieRenderGraphFile, AMissingOrUnreadableFileIsNotRendered) {
  ScratchFolder scratch;
  auto* graph = static_cast<IGraphBuilder*>(static_cast<IUnknown*>(DShow_CreateFilterGraph()));
  const std::u16string none = Kernel_ToUtf16(scratch.Path("none.avi"));
  EXPECT_EQ(graph->RenderFile(reinterpret_cast<const WCHAR*>(none.c_str()), nullptr), VFW_E_NOT_FOUND);
  // The file exists but its 3000 equal bytes aren't a movie despite the .avi name, so the error
  // must differ from the one for a missing file.
  WriteFileBytes(scratch.Path("noise.avi"), Bytes(3000, 0x5A));
  const std::u16string noise = Kernel_ToUtf16(scratch.Path("noise.avi"));
  EXPECT_EQ(graph->RenderFile(reinterpret_cast<const WCHAR*>(noise.c_str()), nullptr), VFW_E_UNSUPPORTED_STREAM);
  graph->Release();
}
