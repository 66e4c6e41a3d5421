/*
 * Drives D_SoundConvertMFByteStream, a Media Foundation byte stream over a table of stream
 * functions, with a source whose reads a test can hold back. The fixture starts the stream,
 * BeginRead leaves a read to its thread, and the callback then ends that read and wakes the test.
 * A shut gate keeps the read pending while a test tries a second read or a seek against it. The
 * source is handed over as a bare address, so it must outlive the stream.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "Source/Library/Main/Windows/VrUseCStrmBaseFilter.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"

using namespace ViRer;

namespace {

// A stream over bytes whose reads can be held at a gate.
struct GatedStream {
  std::vector<BYTE> bytes;
  // Atomic because Tell, Seek and Eof touch it without taking the lock, which guards open and
  // reading.
  std::atomic<LONGLONG> position{0};
  std::mutex lock;
  std::condition_variable changed;
  bool open = true;
  bool reading = false;

  static GatedStream& Of(DWORD_PTR h) { return *reinterpret_cast<GatedStream*>(h); }
  static LONGLONG Tell(DWORD_PTR h) { return Of(h).position; }
  // Origin 0 counts from the start, 1 from the current position and anything else from the end.
  // The target is clamped, so with 100000 bytes a seek to 120000 lands on 100000 and the
  // subtraction in Read cannot go below zero.
  static int Seek(DWORD_PTR h, LONGLONG offset, int origin) {
    GatedStream& s = Of(h);
    const LONGLONG base = origin == 0 ? 0 : origin == 1 ? s.position.load() : static_cast<LONGLONG>(s.bytes.size());
    s.position = std::clamp<LONGLONG>(base + offset, 0, static_cast<LONGLONG>(s.bytes.size()));
    return 0;
  }
  static size_t Read(void* buffer, size_t size, size_t count, DWORD_PTR h) {
    GatedStream& s = Of(h);
    std::unique_lock<std::mutex> guard(s.lock);
    s.reading = true;
    s.changed.notify_all();
    s.changed.wait(guard, [&] { return s.open; });
    s.reading = false;
    const size_t n = std::min<size_t>(size * count, s.bytes.size() - static_cast<size_t>(s.position.load()));
    std::memcpy(buffer, s.bytes.data() + s.position, n);
    s.position += static_cast<LONGLONG>(n);
    return n;
  }
  static int Eof(DWORD_PTR h) { return Of(h).position >= static_cast<LONGLONG>(Of(h).bytes.size()); }

  SoundConverterStream Stream() {
    return {{&Tell, &Seek, &Read, &Eof, nullptr, nullptr}, reinterpret_cast<DWORD_PTR>(this)};
  }
  void SetOpen(bool value) {
    std::lock_guard<std::mutex> guard(lock);
    open = value;
    changed.notify_all();
  }
  // Use it only with the gate shut: at an open gate reading rises and falls under one hold of the
  // lock, and a waiter never sees it.
  void WaitReading() {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return reading; });
  }
};

// Counts its invocations and ends each read.  It lives as long as the
// fixture, past the byte stream's read thread (which releases the results
// that hold it).
class Callback final : public IMFAsyncCallback {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetParameters(DWORD*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(IMFAsyncResult* result) override {
    ULONG n = 0;
    // EndRead runs before the lock is taken, so the stream is not called with it held. With
    // endRead false the test ends the read itself through lastResult.
    const HRESULT r = endRead ? stream->EndRead(result, &n) : S_OK;
    std::lock_guard<std::mutex> guard(lock);
    lastResult = result;
    read = n;
    status = r;
    ++calls;
    done.notify_all();
    return S_OK;
  }
  void WaitCalls(int count) {
    std::unique_lock<std::mutex> guard(lock);
    done.wait(guard, [&] { return calls >= count; });
  }
  bool endRead = true;
  std::mutex lock;
  std::condition_variable done;
  int calls = 0;
  ULONG read = 0;
  HRESULT status = S_OK;
  IMFAsyncResult* lastResult = nullptr;
  IMFByteStream* stream = nullptr;
};

class ByteStream : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadSystemFunctionTable();
    source_.bytes.resize(100000);
    // A step of 7 modulo 256 makes neighbouring bytes differ and repeats only every 256 bytes:
    // byte 37 is 259, stored as 3.
    for (size_t i = 0; i < source_.bytes.size(); ++i) source_.bytes[i] = static_cast<BYTE>(i * 7);
    stream_ = new D_SoundConvertMFByteStream(source_.Stream(), static_cast<LONGLONG>(source_.bytes.size()));
    ASSERT_EQ(stream_->Start(), S_OK);
    callback.stream = stream_;
  }
  void TearDown() override {
    // A test cut short by a failed ASSERT may leave the gate shut; opening it lets a held read
    // finish before the stream is released.
    source_.SetOpen(true);
    stream_->Release();
    ReleaseSystemFunctionTable();
  }
  Callback callback;
  GatedStream source_;
  D_SoundConvertMFByteStream* stream_ = nullptr;
};

}  // namespace

TEST_F(ByteStream, AnswersItsInterfacesAndItsAttributeStore) {
  void* out = nullptr;
  ASSERT_EQ(stream_->QueryInterface(IID_IMFByteStream, &out), S_OK);
  EXPECT_EQ(out, static_cast<IMFByteStream*>(stream_));
  static_cast<IUnknown*>(out)->Release();
  ASSERT_EQ(stream_->QueryInterface(IID_IMFAttributes, &out), S_OK);
  EXPECT_NE(out, static_cast<void*>(stream_));
  IMFAttributes* attributes = static_cast<IMFAttributes*>(out);
  UINT32 count = 99;
  EXPECT_EQ(attributes->GetCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  attributes->Release();
  const GUID other = {0x12345678u, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  EXPECT_EQ(stream_->QueryInterface(other, &out), E_NOINTERFACE);
  EXPECT_EQ(stream_->QueryInterface(IID_IMFByteStream, nullptr), E_INVALIDARG);
  DWORD capabilities = 0;
  stream_->GetCapabilities(&capabilities);
  EXPECT_EQ(capabilities, 5u);
}

TEST_F(ByteStream, AsynchronousReadEndsOnlyWithItsOwnResult) {
  // The callback leaves the result alone, so the read stays pending after its bytes arrive, until
  // EndRead below.
  callback.endRead = false;
  std::vector<BYTE> buffer(1000);
  source_.SetOpen(false);
  ASSERT_EQ(stream_->BeginRead(buffer.data(), 1000, &callback, nullptr), S_OK);
  EXPECT_EQ(stream_->BeginRead(buffer.data(), 1000, &callback, nullptr), E_FAIL);
  ULONG n = 0;
  EXPECT_EQ(stream_->Read(buffer.data(), 10, &n), E_FAIL);
  source_.SetOpen(true);
  callback.WaitCalls(1);
  IMFAsyncResult* foreign = nullptr;
  // Made for the same callback, so the refusal has to rest on which result it is; the pending read
  // must survive it and still be ended below.
  ASSERT_EQ(MFCreateAsyncResult(nullptr, &callback, nullptr, &foreign), S_OK);
  EXPECT_EQ(stream_->EndRead(foreign, &n), E_FAIL);
  foreign->Release();
  ASSERT_EQ(stream_->EndRead(callback.lastResult, &n), S_OK);
  EXPECT_EQ(n, 1000u);
  EXPECT_EQ(std::memcmp(buffer.data(), source_.bytes.data(), 1000), 0);
  EXPECT_EQ(stream_->EndRead(callback.lastResult, &n), E_FAIL);  // no read pending any more
}

// The read thread looks at the stop flag after each 16 ms slice of its wait,
// so the close ends without a read to wake it; a bound of seconds holds
// however slowly the machine runs and still tells a close that waits on
// nothing but a read.
TEST_F(ByteStream, CloseWithNoReadPendingEndsTheThreadPromptly) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(stream_->Close(), S_OK);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(stream_->Close(), S_OK);
  // With no thread left to do it, an asynchronous read is refused rather
  // than left pending for ever.
  BYTE buffer[10];
  EXPECT_EQ(stream_->BeginRead(buffer, 10, &callback, nullptr), E_FAIL);
}

TEST_F(ByteStream, SeekWaitsForTheReadAtTheStreamAndThenMoves) {
  std::vector<BYTE> buffer(500);
  source_.SetOpen(false);
  ASSERT_EQ(stream_->BeginRead(buffer.data(), 500, &callback, nullptr), S_OK);
  // Without this the seek could reach the stream before the read thread does, and would find
  // nothing to wait for.
  source_.WaitReading();
  std::atomic<bool> seeked{false};
  QWORD position = 0;
  std::thread seeker([&] {
    stream_->Seek(msoBegin, 70000, 0, &position);
    seeked = true;
  });
  // Gives a seek that does not wait the time to finish. A slow machine can only weaken the check
  // below, not fail it.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(seeked);  // the read still holds the stream
  source_.SetOpen(true);
  seeker.join();
  callback.WaitCalls(1);
  EXPECT_EQ(callback.read, 500u);
  // Bytes from the old position show that the read came first: at 70000 the source holds 16, at 0
  // it holds 0.
  EXPECT_EQ(std::memcmp(buffer.data(), source_.bytes.data(), 500), 0);
  EXPECT_EQ(position, 70000u);
  QWORD now = 0;
  stream_->GetCurrentPosition(&now);
  EXPECT_EQ(now, 70000u);
}

TEST_F(ByteStream, ReadThreadAgainstSeeks) {
  std::atomic<bool> stop{false};
  std::thread seeker([&] {
    // Even turns seek from the start, odd turns from the current position: to 0, then 977 further
    // on, then to 1954. Reads can thus begin near the end and come up short.
    for (int i = 0; !stop; ++i) stream_->Seek(i % 2 ? msoCurrent : msoBegin, (i * 977) % 90000, 0, nullptr);
  });
  std::vector<BYTE> buffer(64);
  for (int i = 0; i < 300; ++i) {
    while (stream_->BeginRead(buffer.data(), 64, &callback, nullptr) != S_OK) std::this_thread::yield();
    callback.WaitCalls(i + 1);
    ASSERT_EQ(callback.status, S_OK);
    // Whatever the seeks did, a read is one run of the source.
    const size_t n = callback.read;
    // A buffer pieced together from two positions would break the step of 7 at the seam, unless
    // the jump is a multiple of 256.
    const auto at = std::search(source_.bytes.begin(), source_.bytes.end(), buffer.begin(), buffer.begin() + n);
    EXPECT_TRUE(n == 0 || at != source_.bytes.end());
  }
  stop = true;
  seeker.join();
}
