// DirectShow as the media library's filter graph code calls it: filters,
// their pins and enumerators, media types, samples and allocators, the
// filter graph with its graph builder, media control, media filter and media
// event, media seeking and basic audio, the system reference clock, and the
// null renderer.  The graph builder renders MPEG-1 audio streams through a
// splitter-decoder over the shared MPEG audio decoder, and movie files
// through a source and decoder filter over the shared FFmpeg reader
// (platform/avmedia) that offers YV12, YUY2 or RGB24 video and PCM sound;
// its audio renderer plays the sound at the graph's volume and balance
// through the shared SDL device's mix (platform/sdlaudio).
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/dxcommon/Unknown.h"
#include "platform/gdi/GDI.h"
#include "platform/sdlaudio/WaveFormat.h"

using REFERENCE_TIME = LONGLONG;

extern const GUID GUID_NULL;
extern const IID IID_IPin;
extern const IID IID_IEnumPins;
extern const IID IID_IEnumMediaTypes;
extern const IID IID_IEnumFilters;
extern const IID IID_IMediaFilter;
extern const IID IID_IBaseFilter;
extern const IID IID_IFilterGraph;
extern const IID IID_IGraphBuilder;
extern const IID IID_IMediaControl;
extern const IID IID_IMediaEvent;
extern const IID IID_IMediaEventSink;
extern const IID IID_IMediaSample;
extern const IID IID_IMemAllocator;
extern const IID IID_IMemInputPin;
extern const IID IID_IAsyncReader;
extern const GUID CLSID_FilterGraph;
extern const GUID CLSID_NullRenderer;
extern const GUID CLSID_SystemClock;
extern const IID IID_IReferenceClock;
extern const IID IID_IMediaSeeking;
extern const IID IID_IBasicAudio;
extern const GUID MEDIATYPE_Stream;
extern const GUID MEDIATYPE_Audio;
extern const GUID MEDIATYPE_Video;
extern const GUID MEDIASUBTYPE_MPEG1Audio;
extern const GUID MEDIASUBTYPE_PCM;
extern const GUID MEDIASUBTYPE_IEEE_FLOAT;
extern const GUID MEDIASUBTYPE_RGB24;
extern const GUID MEDIASUBTYPE_RGB32;
extern const GUID MEDIASUBTYPE_RGB565;
extern const GUID MEDIASUBTYPE_RGB555;
extern const GUID MEDIASUBTYPE_RGB8;
extern const GUID FORMAT_WaveFormatEx;
extern const GUID FORMAT_VideoInfo;
extern const GUID TIME_FORMAT_MEDIA_TIME;
extern const GUID TIME_FORMAT_FRAME;

// The video subtypes named by a four-character code.
constexpr GUID DShow_FourCCSubtype(char a, char b, char c, char d) {
  const auto byte = [](char x, int shift) { return static_cast<std::uint32_t>(static_cast<BYTE>(x)) << shift; };
  return {byte(a, 0) | byte(b, 8) | byte(c, 16) | byte(d, 24), 0x0000, 0x0010,
          {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}
inline constexpr GUID MEDIASUBTYPE_YV12 = DShow_FourCCSubtype('Y', 'V', '1', '2');
inline constexpr GUID MEDIASUBTYPE_NV12 = DShow_FourCCSubtype('N', 'V', '1', '2');
inline constexpr GUID MEDIASUBTYPE_YUY2 = DShow_FourCCSubtype('Y', 'U', 'Y', '2');
inline constexpr GUID MEDIASUBTYPE_UYVY = DShow_FourCCSubtype('U', 'Y', 'V', 'Y');
inline constexpr GUID MEDIASUBTYPE_YVYU = DShow_FourCCSubtype('Y', 'V', 'Y', 'U');
inline constexpr GUID MEDIASUBTYPE_NV11 = DShow_FourCCSubtype('N', 'V', '1', '1');

// The format block of FORMAT_VideoInfo; a palette (or bit masks) may follow.
struct VIDEOINFOHEADER {
  RECT rcSource;
  RECT rcTarget;
  DWORD dwBitRate;
  DWORD dwBitErrorRate;
  REFERENCE_TIME AvgTimePerFrame;
  BITMAPINFOHEADER bmiHeader;
};

inline constexpr HRESULT VFW_S_NO_MORE_ITEMS = 0x00040103;
inline constexpr HRESULT VFW_S_PARTIAL_RENDER = 0x00040242;
inline constexpr HRESULT VFW_E_INVALID_MEDIA_TYPE = static_cast<HRESULT>(0x80040200);
inline constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = static_cast<HRESULT>(0x80040207);
inline constexpr HRESULT VFW_E_INVALID_DIRECTION = static_cast<HRESULT>(0x80040208);
inline constexpr HRESULT VFW_E_NOT_CONNECTED = static_cast<HRESULT>(0x80040209);
inline constexpr HRESULT VFW_E_NO_ALLOCATOR = static_cast<HRESULT>(0x8004020A);
inline constexpr HRESULT VFW_E_ALREADY_CONNECTED = static_cast<HRESULT>(0x80040204);
inline constexpr HRESULT VFW_E_BADALIGN = static_cast<HRESULT>(0x8004020E);
inline constexpr HRESULT VFW_E_NOT_COMMITTED = static_cast<HRESULT>(0x80040211);
inline constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = static_cast<HRESULT>(0x8004022A);
inline constexpr HRESULT VFW_E_WRONG_STATE = static_cast<HRESULT>(0x80040227);
inline constexpr HRESULT VFW_E_CANNOT_RENDER = static_cast<HRESULT>(0x80040218);
inline constexpr HRESULT VFW_E_TIMEOUT = static_cast<HRESULT>(0x8004022E);
inline constexpr HRESULT VFW_E_NOT_FOUND = static_cast<HRESULT>(0x80040216);
inline constexpr HRESULT VFW_E_UNSUPPORTED_STREAM = static_cast<HRESULT>(0x80040265);

inline constexpr long EC_COMPLETE = 0x01;
inline constexpr long EC_USERABORT = 0x02;
inline constexpr long EC_ERRORABORT = 0x03;

inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004);

enum PIN_DIRECTION : int {
  PINDIR_INPUT = 0,
  PINDIR_OUTPUT = 1,
};

enum FILTER_STATE : int {
  State_Stopped = 0,
  State_Paused = 1,
  State_Running = 2,
};

struct AM_MEDIA_TYPE {
  GUID majortype;
  GUID subtype;
  BOOL bFixedSizeSamples;
  BOOL bTemporalCompression;
  ULONG lSampleSize;
  GUID formattype;
  IUnknown* pUnk;
  ULONG cbFormat;
  BYTE* pbFormat;  // malloc'd, freed by FreeMediaType
};

// Frees the format block of a media type (the record itself stays).
void FreeMediaType(AM_MEDIA_TYPE& type);
// A copy of a media type with its own format block; E_OUTOFMEMORY.
HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source);
// Frees the format block and the record made by CreateMediaType.
void DeleteMediaType(AM_MEDIA_TYPE* type);
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source);

struct ALLOCATOR_PROPERTIES {
  long cBuffers;
  long cbBuffer;
  long cbAlign;
  long cbPrefix;
};

struct IBaseFilter;
struct IEnumMediaTypes;

struct PIN_INFO {
  IBaseFilter* pFilter;  // with a reference the caller owns
  PIN_DIRECTION dir;
  WCHAR achName[128];
};

struct FILTER_INFO {
  WCHAR achName[128];
  struct IFilterGraph* pGraph;  // with a reference the caller owns
};

struct IPin : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Connect(IPin* receive, const AM_MEDIA_TYPE* type) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) = 0;
  virtual HRESULT STDMETHODCALLTYPE Disconnect() = 0;
  virtual HRESULT STDMETHODCALLTYPE ConnectedTo(IPin** pin) = 0;
  virtual HRESULT STDMETHODCALLTYPE ConnectionMediaType(AM_MEDIA_TYPE* type) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryPinInfo(PIN_INFO* info) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryDirection(PIN_DIRECTION* direction) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryAccept(const AM_MEDIA_TYPE* type) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumMediaTypes(IEnumMediaTypes** types) = 0;
  virtual HRESULT STDMETHODCALLTYPE EndOfStream() = 0;
  virtual HRESULT STDMETHODCALLTYPE BeginFlush() = 0;
  virtual HRESULT STDMETHODCALLTYPE EndFlush() = 0;
  virtual HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) = 0;

 protected:
  ~IPin() = default;
};

// Hands out a filter's pins in order; Next gives each pin with a reference
// the caller owns, and S_FALSE (or a failure) once there are no more.
struct IEnumPins : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Next(ULONG count, IPin** pins, ULONG* fetched) = 0;
  virtual HRESULT STDMETHODCALLTYPE Skip(ULONG count) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;

 protected:
  ~IEnumPins() = default;
};

// Next hands out media types made by CreateMediaType (the caller deletes).
struct IEnumMediaTypes : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) = 0;
  virtual HRESULT STDMETHODCALLTYPE Skip(ULONG count) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;

 protected:
  ~IEnumMediaTypes() = default;
};

// One buffer of a stream's data as it travels between pins.
struct IMediaSample : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetPointer(BYTE** buffer) = 0;
  virtual long STDMETHODCALLTYPE GetSize() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) = 0;
  virtual long STDMETHODCALLTYPE GetActualDataLength() = 0;
  virtual HRESULT STDMETHODCALLTYPE SetActualDataLength(long length) = 0;

 protected:
  ~IMediaSample() = default;
};

struct IMemAllocator : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetProperties(ALLOCATOR_PROPERTIES* properties) = 0;
  virtual HRESULT STDMETHODCALLTYPE Commit() = 0;
  virtual HRESULT STDMETHODCALLTYPE Decommit() = 0;
  // Waits for a free buffer; VFW_E_NOT_COMMITTED once decommitted.
  virtual HRESULT STDMETHODCALLTYPE GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop,
                                              DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReleaseBuffer(IMediaSample* sample) = 0;

 protected:
  ~IMemAllocator() = default;
};

struct IMemInputPin : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetAllocator(IMemAllocator** allocator) = 0;
  virtual HRESULT STDMETHODCALLTYPE NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) = 0;
  virtual HRESULT STDMETHODCALLTYPE Receive(IMediaSample* sample) = 0;

 protected:
  ~IMemInputPin() = default;
};

// The pull interface of a source's output pin.  Sample times are byte
// positions times 10,000,000.
struct IAsyncReader : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* properties,
                                                     IMemAllocator** actual) = 0;
  virtual HRESULT STDMETHODCALLTYPE Request(IMediaSample* sample, DWORD_PTR user) = 0;
  virtual HRESULT STDMETHODCALLTYPE WaitForNext(DWORD timeout, IMediaSample** sample, DWORD_PTR* user) = 0;
  virtual HRESULT STDMETHODCALLTYPE SyncReadAligned(IMediaSample* sample) = 0;
  virtual HRESULT STDMETHODCALLTYPE SyncRead(LONGLONG position, LONG length, BYTE* buffer) = 0;
  virtual HRESULT STDMETHODCALLTYPE Length(LONGLONG* total, LONGLONG* available) = 0;
  virtual HRESULT STDMETHODCALLTYPE BeginFlush() = 0;
  virtual HRESULT STDMETHODCALLTYPE EndFlush() = 0;

 protected:
  ~IAsyncReader() = default;
};

// Time in 100-nanosecond units that only goes forward.
struct IReferenceClock : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetTime(REFERENCE_TIME* time) = 0;

 protected:
  ~IReferenceClock() = default;
};

struct IFilterGraph;

struct IMediaFilter : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
  virtual HRESULT STDMETHODCALLTYPE Pause() = 0;
  virtual HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME start) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetState(DWORD timeout, FILTER_STATE* state) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSyncSource(IReferenceClock* clock) = 0;

 protected:
  ~IMediaFilter() = default;
};

struct IBaseFilter : IMediaFilter {
  virtual HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** pins) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryFilterInfo(FILTER_INFO* info) = 0;
  // The graph is not referenced (it owns the filter).
  virtual HRESULT STDMETHODCALLTYPE JoinFilterGraph(IFilterGraph* graph, const WCHAR* name) = 0;

 protected:
  ~IBaseFilter() = default;
};

struct IEnumFilters : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Next(ULONG count, IBaseFilter** filters, ULONG* fetched) = 0;
  virtual HRESULT STDMETHODCALLTYPE Skip(ULONG count) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;

 protected:
  ~IEnumFilters() = default;
};

struct IFilterGraph : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE AddFilter(IBaseFilter* filter, const WCHAR* name) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveFilter(IBaseFilter* filter) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumFilters(IEnumFilters** filters) = 0;
  virtual HRESULT STDMETHODCALLTYPE ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* type) = 0;
  virtual HRESULT STDMETHODCALLTYPE Disconnect(IPin* pin) = 0;

 protected:
  ~IFilterGraph() = default;
};

struct IGraphBuilder : IFilterGraph {
  // Connects directly or through the decoders the builder knows.
  virtual HRESULT STDMETHODCALLTYPE Connect(IPin* out, IPin* in) = 0;
  // Builds the rest of the chain from an output pin to a renderer.
  virtual HRESULT STDMETHODCALLTYPE Render(IPin* out) = 0;
  // Adds a source for the file (a movie the FFmpeg reader can read) and
  // renders each of its streams; VFW_S_PARTIAL_RENDER when one found no
  // renderer, VFW_E_CANNOT_RENDER when none did.
  virtual HRESULT STDMETHODCALLTYPE RenderFile(const WCHAR* file, const WCHAR* playList) = 0;

 protected:
  ~IGraphBuilder() = default;
};

using OAFilterState = long;

struct IMediaControl : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Run() = 0;
  virtual HRESULT STDMETHODCALLTYPE Pause() = 0;
  virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
  // One of the FILTER_STATE values.
  virtual HRESULT STDMETHODCALLTYPE GetState(LONG timeoutMs, OAFilterState* state) = 0;

 protected:
  ~IMediaControl() = default;
};

struct IMediaEvent : IUnknown {
  // S_OK and the completion code, or E_ABORT when the time ran out.
  virtual HRESULT STDMETHODCALLTYPE WaitForCompletion(long timeoutMs, long* code) = 0;

 protected:
  ~IMediaEvent() = default;
};

inline constexpr DWORD AM_SEEKING_NoPositioning = 0x0;
inline constexpr DWORD AM_SEEKING_AbsolutePositioning = 0x1;
inline constexpr DWORD AM_SEEKING_RelativePositioning = 0x2;
inline constexpr DWORD AM_SEEKING_PositioningBitsMask = 0x3;

// The graph's positions in the current time format (100 ns units of media
// time, or frames), its stop position and its rate.
struct IMediaSeeking : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetTimeFormat(const GUID* format) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTimeFormat(GUID* format) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDuration(LONGLONG* duration) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetStopPosition(LONGLONG* stop) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCurrentPosition(LONGLONG* current) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop,
                                                 DWORD stopFlags) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetRate(double rate) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRate(double* rate) = 0;

 protected:
  ~IMediaSeeking() = default;
};

// The sound's volume in hundredths of a decibel (-10000 silent .. 0) and
// its balance.
struct IBasicAudio : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE put_Volume(long volume) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Volume(long* volume) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Balance(long balance) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Balance(long* balance) = 0;

 protected:
  ~IBasicAudio() = default;
};

// What filters tell the graph (EC_COMPLETE from a renderer, EC_ERRORABORT).
struct IMediaEventSink : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Notify(long code, LONG_PTR param1, LONG_PTR param2) = 0;

 protected:
  ~IMediaEventSink() = default;
};

// The classes for the ole32 class table.
void* DShow_CreateFilterGraph();
void* DShow_CreateNullRenderer();
void* DShow_CreateSystemClock();

// Test hooks: the graph builder knows no audio renderer (a rendered stream
// then ends unconnected), or the decoder offers 32-bit float.
void DShow_SetAudioRendererMissing(bool missing);
void DShow_SetDecoderOutputsFloat(bool outputsFloat);
// Test hook: the bytes of PCM the audio renderers have taken.
long long DShow_AudioRendererBytes();
// Test hook: the frames the audio renderers hold for the device's mix, and
// whether every one has had the end of its stream.
long long DShow_AudioRendererQueuedFrames(bool* ended);
