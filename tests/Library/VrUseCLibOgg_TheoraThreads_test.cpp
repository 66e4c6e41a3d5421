// The Theora decoder's handshakes with its thread, run under
// ThreadSanitizer by the test script: taking frames from the stock as the
// thread fills it, seeks while the thread decodes, and closes while it is
// in the middle of a frame.
#include <gtest/gtest.h>

#include <vector>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrUseCLibOgg.h"
#include "tests/fixtures/FuzzRandom.h"
#include "tests/fixtures/TheoraMovies.h"

using namespace ViRer;

namespace {

class TheoraThreadsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitializeBaseImageModule();
    TheoraMovieRecipe recipe;
    recipe.frames = 50;
    recipe.keyframeInterval = 9;
    movie_ = new std::vector<std::uint8_t>(MakeTheoraMovie(recipe));
  }
  static void TearDownTestSuite() { delete movie_; }
  THEORA_DECODE_DATA* Open(int stock) {
    functions_ = GetMemStreamFunctions();
    stream_ = OpenMemStream(movie_->data(), movie_->size());
    return OggTheora_Open(&functions_, stream_, stock, 0, 0, nullptr);
  }
  void Close(THEORA_DECODE_DATA* decoder) {
    OggTheora_Close(decoder);
    MemStream_Close(stream_);
  }
  static int Shown(THEORA_DECODE_DATA* decoder) {
    const BASEIMAGE* image = OggTheora_GetBaseImage(decoder);
    return FrameFromXrgb(image->pixels, image->pitch, image->width, image->height);
  }
  static std::vector<std::uint8_t>* movie_;
  StreamAccessFunctions functions_{};
  DWORD_PTR stream_ = 0;
};
std::vector<std::uint8_t>* TheoraThreadsTest::movie_ = nullptr;

}  // namespace

TEST_F(TheoraThreadsTest, FramesAreTakenFromTheStockAsTheThreadFillsIt) {
  THEORA_DECODE_DATA* decoder = Open(3);
  ASSERT_NE(decoder, nullptr);
  for (int n = 1; n < 120; ++n) {
    OggTheora_IncToFrame(decoder, 1);
    ASSERT_EQ(OggTheora_SetupImage(decoder, 1, 1, 0, nullptr), 1);
    ASSERT_EQ(Shown(decoder), n % 50);
  }
  Close(decoder);
}

TEST_F(TheoraThreadsTest, SeeksWhileTheThreadDecodesLandOnTheirFrames) {
  THEORA_DECODE_DATA* decoder = Open(6);
  ASSERT_NE(decoder, nullptr);
  std::uint32_t state = 12345;
  for (int i = 0; i < 25; ++i) {
    OggTheora_IncToFrame(decoder, 1);  // the thread starts on the next frames
    const int frame = int(FuzzNext(state) % 50);
    OggTheora_SeekToFrame(decoder, frame);
    if (i % 3 == 0) continue;  // the next seek comes before this one is shown
    ASSERT_EQ(Shown(decoder), frame);
  }
  Close(decoder);
}

TEST_F(TheoraThreadsTest, ClosingWhileTheThreadDecodesEndsItInOrder) {
  for (int i = 0; i < 8; ++i) {
    THEORA_DECODE_DATA* decoder = Open(20);
    ASSERT_NE(decoder, nullptr);
    OggTheora_IncToFrame(decoder, 20 + i);
    if (i % 2) OggTheora_SeekToFrame(decoder, 3 * i);
    Close(decoder);
  }
}
