// The media library's own stream objects for the platform's media
// interfaces: the Media Foundation byte stream over a sound converter's
// stream, whose asynchronous reads run on a thread of its own.
#pragma once

#include "Source/Library/Main/VrSoundConvert.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"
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

}  // namespace ViRer
