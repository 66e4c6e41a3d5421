// Media Foundation ("mfplat.dll", "mfreadwrite.dll") as the media library
// calls it: attribute stores and media types, asynchronous results and
// their callbacks, byte streams, and a source reader over a byte stream or
// a file that delivers 16-bit PCM samples and IYUV video frames with their
// times.  The reader decodes MPEG audio over the shared MPEG audio decoder
// and every other sound and movie format over the shared FFmpeg reader
// (platform/avmedia); it reads its byte stream whole with asynchronous
// reads when it is made.
#pragma once

#include <cstddef>

#include "platform/base/WinTypes.h"
#include "platform/dxcommon/Unknown.h"
#include "platform/module/Module.h"
#include "platform/sdlaudio/WaveFormat.h"

using QWORD = ULONGLONG;
using UINT32 = std::uint32_t;
using UINT64 = std::uint64_t;

// The one version MFStartup accepts; any other gives E_INVALIDARG.
inline constexpr ULONG MF_VERSION = 0x20070;
inline constexpr DWORD MFSTARTUP_FULL = 0;
// Error codes have the top bit set, which makes them negative as an HRESULT and lets FAILED
// recognise them. The literals do not fit a signed 32-bit integer, hence the unsigned suffix and
// the cast.
inline constexpr HRESULT MF_E_INVALIDMEDIATYPE = static_cast<HRESULT>(0xC00D36B4u);
// Returned for a key that is absent and also for one stored with another kind of value.
inline constexpr HRESULT MF_E_ATTRIBUTENOTFOUND = static_cast<HRESULT>(0xC00D36E6u);
inline constexpr HRESULT MF_E_UNSUPPORTED_BYTESTREAM_TYPE = static_cast<HRESULT>(0xC00D36C4u);
inline constexpr HRESULT MF_E_INVALIDSTREAMNUMBER = static_cast<HRESULT>(0xC00D36B3u);

inline constexpr DWORD MF_SOURCE_READER_FIRST_VIDEO_STREAM = 0xFFFFFFFCu;
inline constexpr DWORD MF_SOURCE_READER_FIRST_AUDIO_STREAM = 0xFFFFFFFDu;
// Meaningful for SetStreamSelection; the media reader's other calls treat it as an invalid stream
// number.
inline constexpr DWORD MF_SOURCE_READER_ALL_STREAMS = 0xFFFFFFFEu;
// Means the source as a whole and not one of its streams, as when asking for the total duration.
inline constexpr DWORD MF_SOURCE_READER_MEDIASOURCE = 0xFFFFFFFFu;
// Bits that ReadSample reports through its flags argument, so test them with & and not with ==.
inline constexpr DWORD MF_SOURCE_READERF_ERROR = 0x1;
// Comes with S_OK and a null sample from the media reader, so a read loop has to look at this flag
// as well as at the HRESULT.
inline constexpr DWORD MF_SOURCE_READERF_ENDOFSTREAM = 0x2;
inline constexpr DWORD MF_SOURCE_READERF_CURRENTMEDIATYPECHANGED = 0x20;
inline constexpr DWORD MF_SOURCE_READERF_STREAMTICK = 0x100;

// Bits of the mask that GetCapabilities fills in.
inline constexpr DWORD MFBYTESTREAM_IS_READABLE = 0x1;
inline constexpr DWORD MFBYTESTREAM_IS_SEEKABLE = 0x4;
enum MFBYTESTREAM_SEEK_ORIGIN : int { msoBegin = 0, msoCurrent = 1 };

inline constexpr WORD VT_EMPTY = 0;
// Signed 64-bit, read from hVal: the tag a seek position must carry. Durations come back as VT_UI8
// in uhVal instead.
inline constexpr WORD VT_I8 = 20;
inline constexpr WORD VT_UI8 = 21;
// vt says which union member is valid. The three reserved words fill the first eight bytes, so the
// 64-bit union starts at offset 8.
struct PROPVARIANT {
  WORD vt;
  WORD reserved[3];
  union {
    LONGLONG hVal;
    ULONGLONG uhVal;
  };
};

// Doubles as the time format of SetCurrentPosition, where it selects 100-nanosecond units.
extern const GUID GUID_NULL;
extern const GUID MF_MT_MAJOR_TYPE;
extern const GUID MF_MT_SUBTYPE;
extern const GUID MF_MT_AUDIO_NUM_CHANNELS;
extern const GUID MF_MT_AUDIO_SAMPLES_PER_SECOND;
extern const GUID MF_MT_AUDIO_BITS_PER_SAMPLE;
extern const GUID MF_MT_AUDIO_BLOCK_ALIGNMENT;
extern const GUID MF_MT_AUDIO_AVG_BYTES_PER_SECOND;
extern const GUID MF_MT_FRAME_SIZE;             // UINT64: width << 32 | height
extern const GUID MF_MT_FRAME_RATE;             // UINT64: numerator << 32 | denominator
extern const GUID MF_MT_PIXEL_ASPECT_RATIO;     // UINT64: numerator << 32 | denominator
extern const GUID MF_MT_DEFAULT_STRIDE;         // UINT32
extern const GUID MF_MT_ALL_SAMPLES_INDEPENDENT;  // UINT32
extern const GUID MF_PD_DURATION;
extern const GUID MFMediaType_Audio;
extern const GUID MFMediaType_Video;
extern const GUID MFVideoFormat_IYUV;
extern const GUID MFAudioFormat_PCM;
extern const GUID MFAudioFormat_Float;
extern const GUID IID_IMFAttributes;
extern const GUID IID_IMFByteStream;

// The order of the virtual functions fixes their slots, so code built against this header and the
// classes behind it must agree on it. Inserting or moving a function means rebuilding both sides.
// The same holds for each interface below.
struct IMFAttributes : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetUINT32(REFGUID key, UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetUINT64(REFGUID key, UINT64* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetGUID(REFGUID key, GUID* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetUINT32(REFGUID key, UINT32 value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetUINT64(REFGUID key, UINT64 value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetGUID(REFGUID key, REFGUID value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCount(UINT32* count) = 0;

 protected:
  // Protected and not virtual: an object cannot be deleted through an interface pointer, and its
  // life ends through Release. The other interfaces do the same.
  ~IMFAttributes() = default;
};

// Adds no functions of its own, so a media type can go wherever an attribute store is expected, as
// in MFSetAttributeSize.
struct IMFMediaType : IMFAttributes {
 protected:
  ~IMFMediaType() = default;
};

// Bytes are reached between Lock and Unlock. The pointer belongs to the buffer, so the caller must
// not free it and should keep a reference while using it.
struct IMFMediaBuffer : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Lock(BYTE** data, DWORD* maxLength, DWORD* currentLength) = 0;
  virtual HRESULT STDMETHODCALLTYPE Unlock() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCurrentLength(DWORD* length) = 0;

 protected:
  ~IMFMediaBuffer() = default;
};

struct IMFSample : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetSampleTime(LONGLONG* time) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSampleDuration(LONGLONG* duration) = 0;
  // Like GetBufferByIndex, hands the caller a reference that must be released separately from the
  // sample.
  virtual HRESULT STDMETHODCALLTYPE ConvertToContiguousBuffer(IMFMediaBuffer** buffer) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetBufferCount(DWORD* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetBufferByIndex(DWORD index, IMFMediaBuffer** buffer) = 0;

 protected:
  ~IMFSample() = default;
};

// The callback and the result name each other, so one has to be declared before it is defined.
struct IMFAsyncResult;
struct IMFAsyncCallback : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetParameters(DWORD* flags, DWORD* queue) = 0;
  // Receives the result that belongs to the finished operation; its state tells a callback shared
  // by several operations which one ended.
  virtual HRESULT STDMETHODCALLTYPE Invoke(IMFAsyncResult* result) = 0;

 protected:
  ~IMFAsyncCallback() = default;
};

struct IMFAsyncResult : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetState(IUnknown** state) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetStatus() = 0;
  virtual HRESULT STDMETHODCALLTYPE SetStatus(HRESULT status) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetObject(IUnknown** object) = 0;
  // The exception among the getters: it adds no reference, so the pointer must not be released and
  // is good only as long as the result is.
  virtual IUnknown* STDMETHODCALLTYPE GetStateNoAddRef() = 0;

 protected:
  ~IMFAsyncResult() = default;
};

// Slot order as the media library's own byte stream implements it.
struct IMFByteStream : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetCapabilities(DWORD* capabilities) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetLength(QWORD* length) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetLength(QWORD length) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCurrentPosition(QWORD* position) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCurrentPosition(QWORD position) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsEndOfStream(BOOL* end) = 0;
  virtual HRESULT STDMETHODCALLTYPE Read(BYTE* buffer, ULONG count, ULONG* read) = 0;
  // Starts a read that may finish after the call returns, so buffer must stay valid until the
  // callback has run. The number of bytes read comes from EndRead, called with the result that
  // Invoke received.
  virtual HRESULT STDMETHODCALLTYPE BeginRead(BYTE* buffer, ULONG count, IMFAsyncCallback* callback,
                                              IUnknown* state) = 0;
  virtual HRESULT STDMETHODCALLTYPE EndRead(IMFAsyncResult* result, ULONG* read) = 0;
  virtual HRESULT STDMETHODCALLTYPE Write(const BYTE* buffer, ULONG count, ULONG* written) = 0;
  virtual HRESULT STDMETHODCALLTYPE BeginWrite(const BYTE* buffer, ULONG count, IMFAsyncCallback* callback,
                                               IUnknown* state) = 0;
  virtual HRESULT STDMETHODCALLTYPE EndWrite(IMFAsyncResult* result, ULONG* written) = 0;
  virtual HRESULT STDMETHODCALLTYPE Seek(MFBYTESTREAM_SEEK_ORIGIN origin, LONGLONG offset, DWORD flags,
                                         QWORD* position) = 0;
  virtual HRESULT STDMETHODCALLTYPE Flush() = 0;
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;

 protected:
  ~IMFByteStream() = default;
};

// The usual order of calls is to select streams, set or query their types, perhaps seek, then call
// ReadSample until it reports the end of the stream.
struct IMFSourceReader : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetStreamSelection(DWORD stream, BOOL selected) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCurrentMediaType(DWORD stream, IMFMediaType** type) = 0;
  // In the media reader this only checks that the type is one it already delivers; it converts
  // nothing to suit the caller.
  virtual HRESULT STDMETHODCALLTYPE SetCurrentMediaType(DWORD stream, DWORD* reserved, IMFMediaType* type) = 0;
  // The time format GUID_NULL: 100-nanosecond units in a VT_I8.
  virtual HRESULT STDMETHODCALLTYPE SetCurrentPosition(REFGUID timeFormat, const PROPVARIANT& position) = 0;
  // Reads the next sample of one stream. The caller releases the sample; in the media reader the
  // four output pointers may each be null.
  virtual HRESULT STDMETHODCALLTYPE ReadSample(DWORD stream, DWORD controlFlags, DWORD* actualStream,
                                               DWORD* streamFlags, LONGLONG* timestamp, IMFSample** sample) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPresentationAttribute(DWORD stream, REFGUID key, PROPVARIANT* value) = 0;
  // The stream's own type (index 0 only); MF_E_NO_MORE_TYPES past it.
  virtual HRESULT STDMETHODCALLTYPE GetNativeMediaType(DWORD stream, DWORD index, IMFMediaType** type) = 0;

 protected:
  ~IMFSourceReader() = default;
};

// The media reader gives this for each index but 0, so a loop over a stream's types ends after one
// round.
inline constexpr HRESULT MF_E_NO_MORE_TYPES = static_cast<HRESULT>(0xC00D36B9u);

// Two 32-bit halves in one UINT64 attribute (frame sizes and ratios).
inline HRESULT MFSetAttributeSize(IMFAttributes* attributes, REFGUID key, UINT32 high, UINT32 low) {
  // The cast must come before the shift, since shifting a 32-bit value by 32 is undefined. A 1920
  // by 1080 frame is stored as 0x0000078000000438: 0x780 is 1920 and 0x438 is 1080.
  return attributes->SetUINT64(key, static_cast<UINT64>(high) << 32 | low);
}
inline HRESULT MFGetAttributeSize(IMFAttributes* attributes, REFGUID key, UINT32* high, UINT32* low) {
  UINT64 value = 0;
  const HRESULT r = attributes->GetUINT64(key, &value);
  // Both outputs stay untouched on failure, so callers should set them beforehand or test the
  // result. The conversion of the whole value to UINT32 keeps the lower half.
  if (SUCCEEDED(r)) {
    *high = static_cast<UINT32>(value >> 32);
    *low = static_cast<UINT32>(value);
  }
  return r;
}
// Uses the same packing as a size. The fraction is not reduced, so 50/2 is read back as 50/2 and
// not as 25/1.
inline HRESULT MFSetAttributeRatio(IMFAttributes* attributes, REFGUID key, UINT32 numerator, UINT32 denominator) {
  return MFSetAttributeSize(attributes, key, numerator, denominator);
}
inline HRESULT MFGetAttributeRatio(IMFAttributes* attributes, REFGUID key, UINT32* numerator, UINT32* denominator) {
  return MFGetAttributeSize(attributes, key, numerator, denominator);
}

HRESULT WINAPI MFStartup(ULONG version, DWORD flags);
HRESULT WINAPI MFShutdown();
HRESULT WINAPI MFCreateMediaType(IMFMediaType** type);
// initialSize is only a hint and has no effect on how many attributes fit.
HRESULT WINAPI MFCreateAttributes(IMFAttributes** attributes, UINT32 initialSize);
HRESULT WINAPI MFCreateAsyncResult(IUnknown* object, IMFAsyncCallback* callback, IUnknown* state,
                                   IMFAsyncResult** result);
// The callback has already returned when this does, and its HRESULT is passed on.
HRESULT WINAPI MFInvokeCallback(IMFAsyncResult* result);
// A WAVEFORMATEX of the audio type, freed with CoTaskMemFree.
HRESULT WINAPI MFCreateWaveFormatExFromMFMediaType(IMFMediaType* type, WAVEFORMATEX** format, UINT32* size,
                                                   UINT32 flags);
HRESULT WINAPI MFCreateSourceReaderFromURL(LPCWSTR url, IMFAttributes* attributes, IMFSourceReader** reader);
HRESULT WINAPI MFCreateSourceReaderFromByteStream(IMFByteStream* stream, IMFAttributes* attributes,
                                                  IMFSourceReader** reader);

// Writes the number of rows to *count and returns a table that lives as long as the program.
const PlatformModuleExport* MF_ModuleExports(std::size_t* count);
