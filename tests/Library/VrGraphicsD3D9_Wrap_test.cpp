// The Direct3D 9 call wrappers: main-thread forms run on the serving thread
// with the device that exists then, and the wrappers whose results differ
// from their methods'.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Source/Library/Main/VrASyncLoad.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"
#include "tests/fixtures/D3D9BackEndFixture.h"

using namespace ViRer;

namespace {

using D3D9WrapTest = D3D9BackEndTest;

// Checks the device call wrappers from a loader thread and on the main thread. In the first test
// the loader requests resources while the main thread serves it in a loop; the second takes one
// device through working, lost and released, so its steps depend on their order.
TEST_F(D3D9WrapTest, ALoaderThreadsCreationRunsOnTheMainThread) {
  IDirect3DTexture9* texture = nullptr;
  IDirect3DVertexBuffer9* buffer = nullptr;
  std::atomic<int> textureResult{-100}, bufferResult{-100};
  std::thread loader([&] {
    ASyncLoad_SetupLoaderThread(1);
    textureResult = D3D9Dev_CreateTexture_ASync(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr, 1);
    bufferResult = D3D9Dev_CreateVertexBuffer_ASync(256, 0, 0, D3DPOOL_SYSTEMMEM, &buffer, 1);
  });
  // The buffer result is stored last, so once it is no longer -100 both creations have returned.
  while (bufferResult == -100) {
    ASyncLoad_ServeMainThreadRequests();
    std::this_thread::yield();
  }
  // Joined before the ASSERTs, whose early return would destroy a joinable thread and terminate
  // the process.
  loader.join();
  EXPECT_EQ(int(D3D_OK), textureResult);
  EXPECT_EQ(0, bufferResult);
  ASSERT_NE(nullptr, texture);
  ASSERT_NE(nullptr, buffer);
  EXPECT_EQ(0, D3D9Obj_Release_ASync(buffer, 0));
  EXPECT_EQ(0, D3D9Obj_Release_ASync(texture, 0));
}

TEST_F(D3D9WrapTest, ResultsOfTheirOwn) {
  EXPECT_EQ(1, D3D9Dev_IsValid());
  EXPECT_EQ(1, D3D9_IsExValid());
  EXPECT_EQ(0, D3D9Dev_TestCooperativeLevel());
  D3D9_LoseDeviceOnce();
  EXPECT_EQ(1, D3D9Dev_TestCooperativeLevel());
  IDirect3DIndexBuffer9* indices = nullptr;
  EXPECT_EQ(-1, D3D9Dev_CreateIndexBuffer_ASync(0, 0, D3DFMT_INDEX16, D3DPOOL_SYSTEMMEM, &indices, 0));
  ReleaseDevice();
  EXPECT_EQ(0, D3D9Dev_IsValid());
  EXPECT_EQ(-1, D3D9Dev_SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE));
  // No device gives 1, the same result as a lost one.
  EXPECT_EQ(1, D3D9Dev_TestCooperativeLevel());
  // The length is 64 here, so the -1 comes from the absent device and not from a zero length as
  // above.
  EXPECT_EQ(-1, D3D9Dev_CreateIndexBuffer_ASync(64, 0, D3DFMT_INDEX16, D3DPOOL_SYSTEMMEM, &indices, 0));
  EXPECT_EQ(0, D3D9_Release());
}

}  // namespace
