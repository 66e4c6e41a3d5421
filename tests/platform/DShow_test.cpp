// The DirectShow stand-in's movie source in each of its video layouts,
// through a renderer on the base video renderer that takes one subtype and
// keeps the frames it is given.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dshow/DShowBase.h"
#include "platform/kernel/KernelUtf8.h"
#include "tests/fixtures/MovieFiles.h"

namespace {

class OneSubtypeRenderer final : public D_CBaseVideoRenderer {
 public:
  explicit OneSubtypeRenderer(const GUID& subtype)
      : D_CBaseVideoRenderer(GUID_NULL, "test", nullptr, nullptr), subtype_(subtype) {}
  HRESULT CheckMediaType(const D_CMediaType* type) override {
    return type->majortype == MEDIATYPE_Video && type->subtype == subtype_ && type->formattype == FORMAT_VideoInfo
               ? S_OK
               : E_FAIL;
  }
  HRESULT SetMediaType(const D_CMediaType* type) override {
    std::memcpy(&header_, type->pbFormat, sizeof(header_));
    return S_OK;
  }
  HRESULT DoRenderSample(IMediaSample* sample) override {
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    ++rendersBegun_;
    std::this_thread::sleep_for(renderDelay_);
    std::lock_guard<std::mutex> hold(lock_);
    frames_.emplace_back(data, data + sample->GetActualDataLength());
    return S_OK;
  }
  std::vector<std::vector<BYTE>> Frames() {
    std::lock_guard<std::mutex> hold(lock_);
    return frames_;
  }
  // Leaving the stopped state takes this long.
  HRESULT STDMETHODCALLTYPE Pause() override {
    std::this_thread::sleep_for(pauseDelay_);
    return D_CBaseVideoRenderer::Pause();
  }
  VIDEOINFOHEADER header_{};
  std::chrono::milliseconds pauseDelay_{0};
  std::chrono::milliseconds renderDelay_{0};  // rendering a frame takes this long
  std::atomic<int> rendersBegun_{0};

 private:
  GUID subtype_;
  std::mutex lock_;
  std::vector<std::vector<BYTE>> frames_;
};

struct Layout {
  GUID subtype;
  const char* name;
  int bits;
};

class DShowMovieLayouts : public ::testing::TestWithParam<Layout> {};

}  // namespace

TEST_P(DShowMovieLayouts, FramesComeInTheConnectedLayoutWithTheirNumbers) {
  const Layout& l = GetParam();
  ScratchFolder scratch;
  MovieRecipe recipe = kAviMovie;
  recipe.frames = 6;
  const std::string path = MakeFfmpegMovie(scratch, recipe);
  ASSERT_FALSE(path.empty()) << "the ffmpeg program is needed";
  auto* graph = static_cast<IGraphBuilder*>(static_cast<IUnknown*>(DShow_CreateFilterGraph()));
  auto* renderer = new OneSubtypeRenderer(l.subtype);
  renderer->AddRef();
  ASSERT_EQ(graph->AddFilter(renderer, u"Renderer"), S_OK);
  const std::u16string file = Kernel_ToUtf16(path);
  ASSERT_EQ(graph->RenderFile(reinterpret_cast<const WCHAR*>(file.c_str()), nullptr), S_OK);
  const BITMAPINFOHEADER& b = renderer->header_.bmiHeader;
  EXPECT_EQ((std::vector<LONG>{b.biWidth, b.biHeight, b.biBitCount}),
            (std::vector<LONG>{recipe.width, recipe.height, l.bits}));
  EXPECT_EQ(renderer->header_.AvgTimePerFrame, 10000000 / recipe.rate);

  IMediaFilter* filter = nullptr;
  IMediaControl* control = nullptr;
  IMediaEvent* event = nullptr;
  ASSERT_EQ(graph->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&filter)), S_OK);
  ASSERT_EQ(graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)), S_OK);
  ASSERT_EQ(graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&event)), S_OK);
  filter->SetSyncSource(nullptr);  // as fast as the filters go
  ASSERT_EQ(control->Run(), S_OK);
  long code = 0;
  ASSERT_EQ(event->WaitForCompletion(30000, &code), S_OK);
  EXPECT_EQ(code, EC_COMPLETE);
  control->Stop();

  const std::vector<std::vector<BYTE>> frames = renderer->Frames();
  ASSERT_EQ(frames.size(), static_cast<std::size_t>(recipe.frames));
  const std::size_t w = recipe.width, h = recipe.height;
  for (std::size_t n = 0; n < frames.size(); ++n) {
    SCOPED_TRACE(n);
    const std::vector<BYTE>& f = frames[n];
    if (l.bits == 24) {
      // Bottom-up rows of grey, limited-range luma spread to full range:
      // the white band comes first.
      const std::size_t pitch = (w * 3 + 3) & ~std::size_t{3};
      ASSERT_EQ(f.size(), pitch * h);
      const int expected = static_cast<int>(((16 + 6 * n) - 16) * 255 / 219.0 + 0.5);
      EXPECT_NEAR(f[0], 255, 3);
      EXPECT_NEAR(f[(h - 1) * pitch + 3 * (w - 1) + 2], expected, 3);
      EXPECT_NEAR(f[8 * pitch], expected, 3);
    } else if (l.bits == 16) {
      ASSERT_EQ(f.size(), w * 2 * h);
      EXPECT_EQ(PaintedFrameNumber(f[0]), static_cast<int>(n));  // Y0 U Y1 V
      EXPECT_NEAR(f[1], 128, 2);
    } else {
      ASSERT_EQ(f.size(), w * h * 3 / 2);
      EXPECT_EQ(PaintedFrameNumber(f[0]), static_cast<int>(n));
      EXPECT_NEAR(f[w * h], 128, 2);
      EXPECT_NEAR(f[w * h + w * h / 4], 128, 2);
    }
  }
  for (IUnknown* u : std::initializer_list<IUnknown*>{event, control, filter, graph}) u->Release();
  renderer->Release();
}

INSTANTIATE_TEST_SUITE_P(Source, DShowMovieLayouts,
                         ::testing::Values(Layout{MEDIASUBTYPE_YV12, "yv12", 12}, Layout{MEDIASUBTYPE_YUY2, "yuy2", 16},
                                           Layout{MEDIASUBTYPE_RGB24, "rgb24", 24}),
                         [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

namespace {

// The painted numbers of the frames a renderer kept, from their luma.
std::vector<int> FrameNumbers(OneSubtypeRenderer* renderer) {
  std::vector<int> numbers;
  for (const std::vector<BYTE>& f : renderer->Frames()) numbers.push_back(f.empty() ? -1 : PaintedFrameNumber(f[0]));
  return numbers;
}

// A six-frame movie rendered to a YV12 renderer that keeps its frames, the
// graph on no clock (as fast as the filters go).
class DShowGraph : public ::testing::Test {
 protected:
  void SetUp() override {
    MovieRecipe recipe = kAviMovie;
    recipe.frames = 6;
    const std::string path = MakeFfmpegMovie(scratch_, recipe);
    ASSERT_FALSE(path.empty()) << "the ffmpeg program is needed";
    graph_ = static_cast<IGraphBuilder*>(static_cast<IUnknown*>(DShow_CreateFilterGraph()));
    renderer_ = new OneSubtypeRenderer(MEDIASUBTYPE_YV12);
    renderer_->AddRef();
    ASSERT_EQ(graph_->AddFilter(renderer_, u"Renderer"), S_OK);
    const std::u16string file = Kernel_ToUtf16(path);
    ASSERT_EQ(graph_->RenderFile(reinterpret_cast<const WCHAR*>(file.c_str()), nullptr), S_OK);
    ASSERT_EQ(graph_->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&filter_)), S_OK);
    ASSERT_EQ(graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control_)), S_OK);
    ASSERT_EQ(graph_->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&event_)), S_OK);
    ASSERT_EQ(graph_->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking_)), S_OK);
    filter_->SetSyncSource(nullptr);
  }
  void TearDown() override {
    if (control_ != nullptr) control_->Stop();
    for (IUnknown* u : std::initializer_list<IUnknown*>{seeking_, event_, control_, filter_, graph_, renderer_})
      if (u != nullptr) u->Release();
  }
  // Waits for the end of the stream: its event code.
  long Completion() {
    long code = 0;
    EXPECT_EQ(event_->WaitForCompletion(30000, &code), S_OK);
    return code;
  }

  ScratchFolder scratch_;
  IGraphBuilder* graph_ = nullptr;
  OneSubtypeRenderer* renderer_ = nullptr;
  IMediaFilter* filter_ = nullptr;
  IMediaControl* control_ = nullptr;
  IMediaEvent* event_ = nullptr;
  IMediaSeeking* seeking_ = nullptr;
};

}  // namespace

// The graph leaves the stopped state from the renderers up, whatever order
// the filters came in: a source added before a renderer slow to pause
// streams nothing it would drop, at the start and after a seek.
TEST_F(DShowGraph, ARendererAddedAfterTheSourceGetsEveryFrameFromTheSegmentsStart) {
  // The renderer again, now after the source, connected by hand.
  ASSERT_EQ(graph_->RemoveFilter(renderer_), S_OK);
  ASSERT_EQ(graph_->AddFilter(renderer_, u"Renderer"), S_OK);
  IEnumFilters* filters = nullptr;
  IBaseFilter* source = nullptr;
  ASSERT_EQ(graph_->EnumFilters(&filters), S_OK);
  ASSERT_EQ(filters->Next(1, &source, nullptr), S_OK);
  filters->Release();
  ASSERT_NE(source, static_cast<IBaseFilter*>(renderer_));
  IPin* out = DShow_FindPin(source, PINDIR_OUTPUT, true);
  IPin* in = DShow_FindPin(renderer_, PINDIR_INPUT, true);
  ASSERT_TRUE(out != nullptr && in != nullptr);
  ASSERT_EQ(graph_->ConnectDirect(out, in, nullptr), S_OK);
  out->Release();
  in->Release();
  source->Release();
  renderer_->pauseDelay_ = std::chrono::milliseconds(150);
  ASSERT_EQ(control_->Run(), S_OK);
  Completion();
  EXPECT_EQ(FrameNumbers(renderer_), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  // A seek runs the graph again from frame 3.
  ASSERT_EQ(seeking_->SetTimeFormat(&TIME_FORMAT_FRAME), S_OK);
  LONGLONG to = 3;
  ASSERT_EQ(seeking_->SetPositions(&to, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
  EXPECT_EQ(Completion(), EC_COMPLETE);
  control_->Stop();
  EXPECT_EQ(FrameNumbers(renderer_), (std::vector<int>{0, 1, 2, 3, 4, 5, 3, 4, 5}));
}

// A pause that comes while a frame is being rendered returns once it is
// done, and nothing more is rendered until the graph runs again.
TEST_F(DShowGraph, APauseDuringARenderHoldsEveryLaterFrameUntilTheNextRun) {
  renderer_->renderDelay_ = std::chrono::milliseconds(100);
  ASSERT_EQ(control_->Run(), S_OK);
  // Inside the second frame's render, however late the test gets there.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (renderer_->rendersBegun_ < 2 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(control_->Pause(), S_OK);
  const std::size_t held = renderer_->Frames().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(renderer_->Frames().size(), held);
  EXPECT_LT(held, 6u);
  ASSERT_EQ(control_->Run(), S_OK);
  Completion();
  control_->Stop();
  EXPECT_EQ(FrameNumbers(renderer_), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}
