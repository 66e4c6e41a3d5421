// The media library's own stream objects and filters for the platform's
// media interfaces: the Media Foundation byte stream over a sound
// converter's stream, whose asynchronous reads run on a thread of its own;
// the memory stream and the memory reader filter that serves it to a filter
// graph through its I/O worker; the sample grabber that hands each sample
// passing through it to a callback; and the movie renderer that keeps the
// newest frame of a movie's filter graph for the movie module.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrSoundConvert.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"
#include "platform/dshow/DShowBase.h"
#include "platform/mf/MF.h"

namespace ViRer {

using D_IUnknown = IUnknown;
using D_IMFByteStream = IMFByteStream;

class D_SoundConvertMFByteStream final : public D_IMFByteStream {
 public:
  // Reference count 1, an empty attribute store; the stream is not owned.
  D_SoundConvertMFByteStream(const SoundConverterStream& stream, LONGLONG length);
  // Makes the wake event and the read thread; E_FAIL when either fails.
  HRESULT Start();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetCapabilities(DWORD* capabilities) override;
  HRESULT STDMETHODCALLTYPE GetLength(QWORD* length) override;
  HRESULT STDMETHODCALLTYPE SetLength(QWORD length) override;
  HRESULT STDMETHODCALLTYPE GetCurrentPosition(QWORD* position) override;
  HRESULT STDMETHODCALLTYPE SetCurrentPosition(QWORD position) override;
  HRESULT STDMETHODCALLTYPE IsEndOfStream(BOOL* end) override;
  HRESULT STDMETHODCALLTYPE Read(BYTE* buffer, ULONG count, ULONG* read) override;
  HRESULT STDMETHODCALLTYPE BeginRead(BYTE* buffer, ULONG count, IMFAsyncCallback* callback, IUnknown* state) override;
  HRESULT STDMETHODCALLTYPE EndRead(IMFAsyncResult* result, ULONG* read) override;
  HRESULT STDMETHODCALLTYPE Write(const BYTE* buffer, ULONG count, ULONG* written) override;
  HRESULT STDMETHODCALLTYPE BeginWrite(const BYTE* buffer, ULONG count, IMFAsyncCallback* callback,
                                       IUnknown* state) override;
  HRESULT STDMETHODCALLTYPE EndWrite(IMFAsyncResult* result, ULONG* written) override;
  // Waits until a read in progress has finished with the stream, then
  // moves it (origin msoBegin or msoCurrent).
  HRESULT STDMETHODCALLTYPE Seek(MFBYTESTREAM_SEEK_ORIGIN origin, LONGLONG offset, DWORD flags,
                                 QWORD* position) override;
  HRESULT STDMETHODCALLTYPE Flush() override;
  // Stops the read thread and waits for it to end.
  HRESULT STDMETHODCALLTYPE Close() override;
  virtual ~D_SoundConvertMFByteStream();

 private:
  static void ReadThread(LibThread* thread, void* self);
  void RunReads();
  LONGLONG Tell();

  volatile LONG referenceCount_ = 1;
  int readPending_ = 0;
  IMFAsyncResult* pendingResult_ = nullptr;
  BYTE* pendingBuffer_ = nullptr;
  ULONG pendingCount_ = 0;
  ULONG delivered_ = 0;
  SoundConverterStream stream_;
  LONGLONG length_;
  IMFAttributes* attributes_ = nullptr;
  LibCriticalSection lock_;
  LibThread thread_ = {};
  HANDLE wakeEvent_ = nullptr;
  HANDLE readEndedEvent_ = nullptr;  // set while no read is at the stream
  int readAtStream_ = 0;
  int stopFlag_ = 0;
  int threadEnded_ = 0;
};

// A stream a pull source reads from.
class D_CAsyncStream {
 public:
  virtual ~D_CAsyncStream() = default;
  // S_FALSE for a position outside the stream.
  virtual HRESULT SetPointer(LONGLONG position) = 0;
  virtual HRESULT Read(BYTE* buffer, DWORD count, BOOL aligned, LPDWORD read) = 0;
  virtual LONGLONG Size(LONGLONG* available = nullptr) = 0;
  virtual DWORD Alignment() = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

// A block of memory as a stream; the block is not owned.
class D_CMemStream final : public D_CAsyncStream {
 public:
  D_CMemStream(const BYTE* data, LONGLONG length) : data_(data), length_(length) {}
  HRESULT SetPointer(LONGLONG position) override;
  HRESULT Read(BYTE* buffer, DWORD count, BOOL aligned, LPDWORD read) override;
  LONGLONG Size(LONGLONG* available = nullptr) override;
  DWORD Alignment() override { return 1; }
  void Lock() override { lock_.lock(); }
  void Unlock() override { lock_.unlock(); }

 private:
  std::recursive_mutex lock_;
  const BYTE* data_;
  LONGLONG length_;
  LONGLONG position_ = 0;
};

class D_CAsyncIo;

// One read of the I/O worker.
struct D_CAsyncRequest {
  // Locks the stream, reads at the position and unlocks: S_OK for the
  // whole length, S_FALSE (and the shorter length) when fewer bytes came.
  HRESULT Complete();
  D_CAsyncStream* stream = nullptr;
  LONGLONG position = 0;
  BOOL aligned = FALSE;
  LONG length = 0;
  BYTE* buffer = nullptr;
  DWORD_PTR user = 0;
  IMediaSample* sample = nullptr;  // the pin's sample, not referenced
  HRESULT result = S_OK;
};

// The memory reader's worker: a thread from the first request on that
// completes the work list in order into the done list.
class D_CAsyncIo {
 public:
  explicit D_CAsyncIo(D_CAsyncStream* stream) : stream_(stream) {}
  ~D_CAsyncIo();
  HRESULT Request(LONGLONG position, LONG length, BOOL aligned, BYTE* buffer, IMediaSample* sample, DWORD_PTR user);
  // The next completed request's result and the request itself (its
  // length is the length read); VFW_E_TIMEOUT, or VFW_E_WRONG_STATE while
  // flushing with nothing left.
  HRESULT WaitForNext(DWORD timeoutMs, D_CAsyncRequest* done);
  HRESULT SyncReadAligned(LONGLONG position, LONG length, BYTE* buffer, LONG* actual);
  HRESULT SyncRead(LONGLONG position, LONG length, BYTE* buffer);
  HRESULT Length(LONGLONG* total, LONGLONG* available);
  LONG Alignment() { return static_cast<LONG>(stream_->Alignment()); }
  bool IsAligned(LONGLONG value) { return value % Alignment() == 0; }
  bool IsAlignedRead(LONGLONG position, LONG length, const BYTE* buffer);
  HRESULT BeginFlush();
  HRESULT EndFlush();

 private:
  void Run();
  D_CAsyncStream* stream_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<D_CAsyncRequest> work_;
  std::deque<D_CAsyncRequest> done_;
  int inProgress_ = 0;
  bool flushing_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

class D_CMemReader;

// The memory reader's output pin: IPin and IAsyncReader.
class D_CAsyncOutputPin final : public D_CBasePin, public IAsyncReader {
 public:
  D_CAsyncOutputPin(HRESULT* result, D_CMemReader* reader, D_CAsyncIo* io, std::recursive_mutex* lock);
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return D_CBasePin::AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return D_CBasePin::Release(); }
  HRESULT CheckMediaType(const D_CMediaType* type) override;
  HRESULT GetMediaType(int position, D_CMediaType* type) override;
  HRESULT CheckConnect(IPin* peer) override;
  HRESULT CompleteConnect(IPin* peer) override;
  HRESULT BreakConnect() override;

  HRESULT STDMETHODCALLTYPE RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* properties,
                                             IMemAllocator** actual) override;
  HRESULT STDMETHODCALLTYPE Request(IMediaSample* sample, DWORD_PTR user) override;
  HRESULT STDMETHODCALLTYPE WaitForNext(DWORD timeout, IMediaSample** sample, DWORD_PTR* user) override;
  HRESULT STDMETHODCALLTYPE SyncReadAligned(IMediaSample* sample) override;
  HRESULT STDMETHODCALLTYPE SyncRead(LONGLONG position, LONG length, BYTE* buffer) override;
  HRESULT STDMETHODCALLTYPE Length(LONGLONG* total, LONGLONG* available) override;
  HRESULT STDMETHODCALLTYPE BeginFlush() override;
  HRESULT STDMETHODCALLTYPE EndFlush() override;

 private:
  // The byte range of a sample's times, cut at the stream's end.
  HRESULT SampleRange(IMediaSample* sample, LONGLONG* position, LONG* length, BYTE** buffer);
  D_CMemReader* reader_;
  D_CAsyncIo* io_;
  bool queriedForAsyncReader_ = false;
};

// A source filter serving a memory stream.
class D_CMemReader final : public D_CAsyncReader {
 public:
  // The reader (no reference yet), or null with E_OUTOFMEMORY.
  static D_CMemReader* Create(D_CMemStream* stream, const AM_MEDIA_TYPE* type, HRESULT* result);
  ~D_CMemReader() override;
  D_CBasePin* OutputPin() override { return pin_; }
  const D_CMediaType& Type() const { return type_; }

 private:
  D_CMemReader(D_CMemStream* stream, const AM_MEDIA_TYPE* type, HRESULT* result);
  D_CMediaType type_;
  D_CAsyncIo* io_ = nullptr;
  D_CAsyncOutputPin* pin_ = nullptr;
};

// The grabber's callback: 0 lets the sample go on downstream.
using D_SAMPLECALLBACK = HRESULT (*)(IMediaSample* sample, REFERENCE_TIME* start, REFERENCE_TIME* stop,
                                     BOOL typeChanged, void* user);

extern const IID IID_IGrabberSample;

struct D_IGrabberSample : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetAcceptedMediaType(const AM_MEDIA_TYPE* type) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetConnectedMediaType(AM_MEDIA_TYPE* type) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCallback(D_SAMPLECALLBACK callback, void* user) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDeliveryBuffer(ALLOCATOR_PROPERTIES properties, BYTE* buffer) = 0;

 protected:
  ~D_IGrabberSample() = default;
};

class D_CSampleGrabber;

class D_CSampleGrabberInPin final : public D_CTransInPlaceInputPin {
 public:
  D_CSampleGrabberInPin(D_CSampleGrabber* grabber, HRESULT* result);
  HRESULT SetMediaType(const D_CMediaType* type) override;

 private:
  D_CSampleGrabber* grabber_;
};

class D_CSampleGrabber final : public D_CTransInPlaceFilter, public D_IGrabberSample {
 public:
  // The grabber (no reference yet), or null with E_OUTOFMEMORY.
  static D_CSampleGrabber* CreateInstance(IUnknown* outer, HRESULT* result);
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    return D_CTransInPlaceFilter::QueryInterface(iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return D_CTransInPlaceFilter::AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return D_CTransInPlaceFilter::Release(); }
  HRESULT STDMETHODCALLTYPE SetAcceptedMediaType(const AM_MEDIA_TYPE* type) override;
  HRESULT STDMETHODCALLTYPE GetConnectedMediaType(AM_MEDIA_TYPE* type) override;
  HRESULT STDMETHODCALLTYPE SetCallback(D_SAMPLECALLBACK callback, void* user) override;
  HRESULT STDMETHODCALLTYPE SetDeliveryBuffer(ALLOCATOR_PROPERTIES, BYTE*) override { return E_NOTIMPL; }

  HRESULT CheckInputType(const D_CMediaType* type) override;
  HRESULT Receive(IMediaSample* sample) override;
  void* NonDelegatingQuery(REFIID iid) override;

 private:
  friend class D_CSampleGrabberInPin;
  explicit D_CSampleGrabber(HRESULT* result);
  D_CTransInPlaceInputPin* MakeInputPin(HRESULT* result) override;
  D_CMediaType accepted_;
  D_SAMPLECALLBACK callback_ = nullptr;
  void* callbackUser_ = nullptr;
  bool typeChanged_ = false;
  std::recursive_mutex grabberLock_;
};

// Format codes of the movie renderer, by the subtype of its media type.
enum : int {
  D_MOVIERENDER_RGB24 = 0,
  D_MOVIERENDER_RGB32 = 1,
  D_MOVIERENDER_YV12 = 2,
  D_MOVIERENDER_NV12 = 3,
  D_MOVIERENDER_YUY2 = 4,
  D_MOVIERENDER_UYVY = 5,
  D_MOVIERENDER_YVYU = 6,
  D_MOVIERENDER_NV11 = 7,
  D_MOVIERENDER_RGB565 = 8,
  D_MOVIERENDER_RGB555 = 9,
  D_MOVIERENDER_RGB8 = 10,
};

extern const GUID CLSID_D_CMovieRender;

// The video renderer that ends a movie's filter graph: it takes eleven
// uncompressed formats and keeps the newest frame as RGB pixels in its
// image buffer (YUV samples converted to XRGB first) and, for YUV formats
// on a device of shader level 200 or more, as a Y plane and an
// interleaved UV plane (then the RGB frame is made from the first sample
// only).  The streaming thread writes the frame and raises NewFrame under
// FrameLock; the movie module reads the fields and copies the frame under
// the same lock, and clears NewFrame when it takes the frame.
class D_CMovieRender final : public D_CBaseVideoRenderer {
 public:
  // No outer object; the result is S_OK.  The renderer starts with no
  // reference.
  D_CMovieRender(IUnknown* outer, HRESULT* result);
  ~D_CMovieRender() override;
  HRESULT SetMediaType(const D_CMediaType* pmt) override;
  HRESULT DoRenderSample(IMediaSample* pMediaSample) override;
  HRESULT CheckMediaType(const D_CMediaType* pmt) override;

  void LockFrame() { FrameLock.lock(); }
  void UnlockFrame() { FrameLock.unlock(); }

  int SetMediaTypeFlag = 0;  // 1 once a media type has been set
  int NoPlanesFlag = 0;      // 1: a YUV format on a device below shader level 200, RGB frames only
  int RGBMadeFlag = 0;       // 1 once an RGB frame has been made
  int ConvertFlag = 0;       // 1 for the YUV formats
  BASEIMAGE XRGBImage = {};  // owned while converting
  int FormatCode = 0;
  BYTE Palette[256][4] = {};  // blue, green, red, reserved (format code 10)
  BYTE* ImageBuffer = nullptr;  // Pitch x Height, owned
  BYTE* YPlane = nullptr;       // the plane block, owned
  BYTE* UVPlane = nullptr;      // behind the Y plane in the same block
  int NewFrameFlag = 0;
  int BottomUpFlag = 0;
  int Width = 0, Height = 0, Pitch = 0;
  int YWidth = 0, YHeight = 0, YPitch = 0;
  int UVWidth = 0, UVHeight = 0, UVPitch = 0;
  std::mutex FrameLock;
  // Where the shader level comes from (the graphics front end's query);
  // a test may point it elsewhere.
  int (*QueryShaderLevel)() = nullptr;

 private:
  void AllocateBuffers();
  void FreeBuffers();
  // Bytes a sample of the format must hold; 0 when the size is not usable.
  size_t SampleBytes() const;
  void MakeRgbFrame(const BYTE* data);
  void SplitPlanes(const BYTE* data);
};

}  // namespace ViRer
