// The DirectShow MP3 kind's PCM: collected whole, sizes in 64 bits, the
// buffer grown in 1 MiB steps up to the kind's limit.
#include "Source/Library/Main/VrUseCLib_DirectShow.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrUseCLib_Codecs.h"
#include "Source/Library/Main/Windows/VrUseCStrmBaseFilter.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "platform/ole32/Ole32.h"

namespace ViRer {

namespace {

// Decodes a whole MP3 at set-up and then serves the PCM in blocks. DShowMp3_Setup reads the stream
// into memory, BuildGraph wires reader, decoder, grabber and null renderer, and RunToCompletion
// runs the graph while DShowMp3_CollectPcm appends each sample to the buffer. The converter's
// DShow area is the shared state: buffer, capacity, length and read position. Decode and Seek work
// on that area alone and need a successful set-up; Terminate frees the buffer.
const char kSource[] = "VrUseCLib_DirectShow.cpp";
constexpr LONGLONG kFirstCapacityPerFileByte = 10;

constexpr DWORD kInProcServer = 0x1;
constexpr DWORD kInProcServerOrHandler = 0x3;
// The wait is cut into short slices so that window messages are still handled during a long
// conversion.
constexpr long kCompletionWaitMs = 100;

DShowConverterArea& Area(SOUND_CONVERTER* c) { return c->Area.DShow; }

template <class T>
void ReleaseInto(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

// What the set-up builds; all of it goes when the set-up ends.
struct DShowGraphParts {
  BYTE* file = nullptr;
  D_CMemStream* stream = nullptr;
  D_CMemReader* reader = nullptr;
  IBaseFilter* nullRenderer = nullptr;
  IGraphBuilder* graph = nullptr;
  D_CSampleGrabber* grabber = nullptr;
  IMediaFilter* mediaFilter = nullptr;
  IMediaControl* control = nullptr;
  IMediaEvent* event = nullptr;

  // The order matters: the graph stops before its filters are released, and the stream and the
  // file bytes go only after the reader that was built on them.
  ~DShowGraphParts() {
    if (control != nullptr) control->Stop();
    ReleaseInto(event);
    ReleaseInto(control);
    ReleaseInto(mediaFilter);
    ReleaseInto(graph);
    ReleaseInto(nullRenderer);
    ReleaseInto(grabber);
    ReleaseInto(reader);
    delete stream;
    FreeTrackedMemory(file);
  }
};

int Fail(const char16_t* message) {
  WriteLogUTF16LE(message);
  return -1;
}

// When the function pointer is missing, *object is left untouched, so callers start it at null.
HRESULT CreateObject(const GUID& classId, DWORD context, const GUID& interfaceId, void** object) {
  if (g_WinAPI.CoCreateInstanceFunc == nullptr) return REGDB_E_CLASSNOTREG;
  return g_WinAPI.CoCreateInstanceFunc(classId, nullptr, context, interfaceId, object);
}

HRESULT CreateNullRenderer(IBaseFilter** filter) {
  void* object = nullptr;
  HRESULT hr = CreateObject(CLSID_NullRenderer, kInProcServer, IID_IBaseFilter, &object);
  // The first failure may only mean that COM is not initialised on this thread, so it is
  // initialised and the creation tried once more. BuildGraph creates the filter graph after this
  // call, without a retry of its own.
  if (FAILED(hr) && g_WinAPI.CoInitializeExFunc != nullptr) {
    g_WinAPI.CoInitializeExFunc(nullptr, COINIT_APARTMENTTHREADED);
    hr = CreateObject(CLSID_NullRenderer, kInProcServer, IID_IBaseFilter, &object);
  }
  *filter = static_cast<IBaseFilter*>(object);
  return hr;
}

// Reads the whole stream into memory; its size, or -1.
LONGLONG ReadWholeFile(SOUND_CONVERTER* c, BYTE** file) {
  // Origin 2 is the end of the stream, so the position told there is the size.
  SoundConverter_StreamSeek(c, 0, 2);
  const LONGLONG size = SoundConverter_StreamTell(c);
  SoundConverter_StreamSeek(c, 0, 0);
  if (size <= 0 || size > DSHOW_MP3_PCM_BYTES_MAX) return -1;
  *file = static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(size), kSource, __LINE__));
  if (*file == nullptr) return -1;
  // A short read also gives -1. The buffer is already stored through *file, so DShowGraphParts
  // frees it.
  return SoundConverter_StreamRead(c, *file, static_cast<size_t>(size)) == static_cast<size_t>(size) ? size : -1;
}

// Swaps the renderer the builder chose (the first filter with a connected
// input pin and no output pin) for the null renderer.
bool ReplaceRenderer(IGraphBuilder* graph, IBaseFilter* nullRenderer) {
  // The null renderer must already be in the graph, since ConnectDirect joins only pins of filters
  // there. The loop passes over it because its input pin is not connected yet.
  IEnumFilters* filters = nullptr;
  if (graph->EnumFilters(&filters) != S_OK) return false;
  IPin* upstream = nullptr;
  IBaseFilter* filter = nullptr;
  while (upstream == nullptr && filters->Next(1, &filter, nullptr) == S_OK) {
    IPin* in = FindPinByDirection(filter, PINDIR_INPUT);
    IPin* out = FindPinByDirection(filter, PINDIR_OUTPUT);
    // ConnectedTo hands back the pin at the other end with a reference, which is kept past the
    // loop and released after the new connection is made.
    if (in != nullptr && out == nullptr && in->ConnectedTo(&upstream) == S_OK) {
      // Each pin keeps its own record of the connection, so both ends are disconnected before
      // upstream can be joined again.
      in->Disconnect();
      upstream->Disconnect();
    }
    if (in != nullptr) in->Release();
    if (out != nullptr) out->Release();
    filter->Release();
  }
  filters->Release();
  if (upstream == nullptr) return false;
  IPin* nullIn = FindPinByDirection(nullRenderer, PINDIR_INPUT);
  const bool connected = nullIn != nullptr && graph->ConnectDirect(upstream, nullIn, nullptr) == S_OK;
  if (nullIn != nullptr) nullIn->Release();
  upstream->Release();
  return connected;
}

// The output format from the grabber's connected type; 0 or -1 (logged).
int TakeConnectedFormat(SOUND_CONVERTER* c, D_CSampleGrabber* grabber) {
  D_CMediaType connected;
  if (grabber->GetConnectedMediaType(&connected) != S_OK) {
    return Fail(u"音声が含まれていないか、オーディオフォーマットの取得に失敗しました。\n");
  }
  // The format block must be at least as large as WAVEFORMATEX before it is copied; extra bytes
  // behind it are ignored.
  if (!(connected.formattype == FORMAT_WaveFormatEx) || connected.pbFormat == nullptr ||
      connected.cbFormat < sizeof(WAVEFORMATEX)) {
    return Fail(u"サポート外のストリームフォーマットです。\n");
  }
  WAVEFORMATEX in;
  std::memcpy(&in, connected.pbFormat, sizeof(in));
  // The channel count divides below, so 0 is refused here.
  if (in.wFormatTag != WAVE_FORMAT_PCM || in.nChannels == 0 || in.nBlockAlign == 0) {
    return Fail(u"サポート外のオーディオフォーマットです。\n");
  }
  WAVEFORMATEX& out = c->OutFormat;
  out.wFormatTag = WAVE_FORMAT_PCM;
  out.nChannels = in.nChannels;
  out.nSamplesPerSec = in.nSamplesPerSec;
  out.nBlockAlign = in.nBlockAlign;
  out.nAvgBytesPerSec = in.nBlockAlign * in.nSamplesPerSec;
  // Derived from the block size: 4 bytes for 2 channels gives 4 * 8 / 2 = 16 bits.
  out.wBitsPerSample = static_cast<WORD>(in.nBlockAlign * 8 / in.nChannels);
  out.cbSize = 0;
  return 0;
}

// Runs the graph to its end, pumping the window messages between waits.
int RunToCompletion(SOUND_CONVERTER* c, DShowGraphParts& g) {
  if (g.graph->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&g.mediaFilter)) != S_OK) {
    return Fail(u"IMediaFilter の取得に失敗しました\n");
  }
  // With no reference clock the graph runs as fast as it can decode instead of at playing speed.
  g.mediaFilter->SetSyncSource(nullptr);
  if (g.graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&g.control)) != S_OK) {
    return Fail(u"IMediaControl の取得に失敗しました\n");
  }
  if (g.graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&g.event)) != S_OK) {
    return Fail(u"IMediaEvent の取得に失敗しました\n");
  }
  if (FAILED(g.control->Run())) return Fail(u"MP3変換の途中でエラーが発生しました\n");
  if (PumpWindowMessagesBody() < 0) return Fail(u"MP3変換の途中でソフトが終了しました\n");
  long code = 0;
  // A timeout is not S_OK, so the loop pumps messages and waits again; a negative result from the
  // pump ends the conversion.
  while (g.event->WaitForCompletion(kCompletionWaitMs, &code) != S_OK) {
    if (PumpWindowMessagesBody() < 0) return Fail(u"MP3変換の途中でソフトが終了しました\n");
  }
  if (code != EC_COMPLETE) return Fail(u"MP3変換の途中でエラーが発生しました\n");
  g.control->Stop();
  // The callback cannot stop the graph when memory runs out. It leaves the buffer null, and that
  // is noticed here.
  if (Area(c).PcmBuffer == nullptr) return Fail(u"PCMデータを格納するメモリ領域の再確保に失敗しました\n");
  return 0;
}

// Builds the graph around the grabber; 0 or -1 (logged).
int BuildGraph(SOUND_CONVERTER* c, DShowGraphParts& g, LONGLONG fileSize) {
  g.stream = new (std::nothrow) D_CMemStream(g.file, fileSize);
  if (g.stream == nullptr) return Fail(u"MP3変換用 D_CMemStream の作成に失敗しました\n");
  D_CMediaType type;
  type.SetType(MEDIATYPE_Stream);
  type.SetSubtype(MEDIASUBTYPE_MPEG1Audio);
  HRESULT hr = S_OK;
  g.reader = D_CMemReader::Create(g.stream, &type, &hr);
  if (g.reader == nullptr || FAILED(hr)) return Fail(u"MP3変換用 D_CMemReader の作成に失敗しました\n");
  // Takes the reference that the DShowGraphParts destructor gives back; the grabber gets the same
  // below.
  g.reader->AddRef();
  if (FAILED(CreateNullRenderer(&g.nullRenderer))) return Fail(u"MP3変換用 NullRender の作成に失敗しました\n");
  if (FAILED(CreateObject(CLSID_FilterGraph, kInProcServerOrHandler, IID_IGraphBuilder,
                          reinterpret_cast<void**>(&g.graph)))) {
    return Fail(u"MP3変換用 IGraphBuilder の作成に失敗しました\n");
  }
  g.grabber = D_CSampleGrabber::CreateInstance(nullptr, &hr);
  if (g.grabber == nullptr || FAILED(hr)) return Fail(u"MP3変換用 D_CSampleGrabber の作成に失敗しました\n");
  g.grabber->AddRef();
  D_CMediaType accepted;
  accepted.SetType(MEDIATYPE_Audio);
  accepted.SetSubtype(MEDIASUBTYPE_PCM);
  // Accepting PCM audio only makes the graph builder put a decoder between the reader and the
  // grabber.
  if (g.grabber->SetAcceptedMediaType(&accepted) != S_OK) {
    return Fail(u"サンプルグラバフィルタのメディアタイプの設定に失敗しました\n");
  }
  // Has to be in the graph before Render, so that the builder can route the audio through it.
  if (FAILED(g.graph->AddFilter(g.grabber, u"SampleGrabber"))) {
    return Fail(u"サンプルグラバフィルタのグラフへの追加に失敗しました\n");
  }
  if (FAILED(g.graph->AddFilter(g.reader, u"MemFile"))) {
    return Fail(u"メモリファイルフィルタのグラフへの追加に失敗しました\n");
  }
  if (FAILED(g.graph->Render(g.reader->OutputPin()))) return Fail(u"グラフの構築に失敗しました\n");
  // Added after Render, which has by then connected a renderer of its own choice for
  // ReplaceRenderer to find.
  if (FAILED(g.graph->AddFilter(g.nullRenderer, u"File Renderer"))) {
    return Fail(u"ヌルレンダラーフィルタのグラフへの追加に失敗しました\n");
  }
  if (!ReplaceRenderer(g.graph, g.nullRenderer)) {
    return Fail(u"既存レンダラーをNullレンダラーと交換する処理が失敗しました\n");
  }
  if (TakeConnectedFormat(c, g.grabber) != 0) return -1;
  if (g.grabber->SetCallback(&DShowMp3_CollectPcm, c) != S_OK) return Fail(u"コールバック関数を設定できません\n");
  // The buffer must exist before the graph runs, because the callback drops samples while it is
  // null.
  if (DShowMp3_StartPcm(c, fileSize) != 0) return Fail(u"PCMデータを格納するメモリ領域の確保に失敗しました\n");
  return 0;
}

}  // namespace

LONGLONG DShowMp3_FirstCapacity(LONGLONG fileSize) {
  if (fileSize <= 0) return DSHOW_MP3_PCM_GROWTH;
  // Comparing with the limit divided by ten avoids multiplying a huge size. A 3,000,000 byte file
  // gets 30,000,000 bytes.
  if (fileSize >= DSHOW_MP3_PCM_BYTES_MAX / kFirstCapacityPerFileByte) return DSHOW_MP3_PCM_BYTES_MAX;
  return fileSize * kFirstCapacityPerFileByte;
}

LONGLONG DShowMp3_GrownCapacity(LONGLONG capacity, LONGLONG needed) {
  if (needed <= capacity) return capacity;
  if (needed > DSHOW_MP3_PCM_BYTES_MAX) return -1;
  // Rounds the shortfall up to whole steps: from 1048576, a need of 1048577 is one step and gives
  // 2097152.
  const LONGLONG steps = (needed - capacity + DSHOW_MP3_PCM_GROWTH - 1) / DSHOW_MP3_PCM_GROWTH;
  // The rounded size can pass the limit although needed does not, so it is cut to the limit.
  return std::min(capacity + steps * DSHOW_MP3_PCM_GROWTH, DSHOW_MP3_PCM_BYTES_MAX);
}

int DShowMp3_StartPcm(SOUND_CONVERTER* c, LONGLONG fileSize) {
  DShowConverterArea& a = Area(c);
  // Overwrites the buffer pointer without freeing it, so no earlier buffer may still be held here.
  a = DShowConverterArea{};
  a.PcmCapacity = DShowMp3_FirstCapacity(fileSize);
  a.PcmBuffer = static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(a.PcmCapacity), kSource, __LINE__));
  return a.PcmBuffer != nullptr ? 0 : -1;
}

HRESULT DShowMp3_CollectPcm(IMediaSample* sample, REFERENCE_TIME*, REFERENCE_TIME*, BOOL, void* user) {
  DShowConverterArea& a = Area(static_cast<SOUND_CONVERTER*>(user));
  if (a.PcmBuffer == nullptr) return 0;
  BYTE* data = nullptr;
  const long length = sample->GetActualDataLength();
  if (length <= 0 || sample->GetPointer(&data) != S_OK || data == nullptr) return 0;
  const LONGLONG needed = a.PcmLength + length;
  if (needed > a.PcmCapacity) {
    const LONGLONG capacity = DShowMp3_GrownCapacity(a.PcmCapacity, needed);
    BYTE* grown = capacity > 0
                      ? static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(capacity), kSource, __LINE__))
                      : nullptr;
    // Only the filled part is copied. The old buffer is freed even if the allocation failed, which
    // ends the collecting.
    if (grown != nullptr) std::memcpy(grown, a.PcmBuffer, static_cast<size_t>(a.PcmLength));
    FreeTrackedMemory(a.PcmBuffer);
    a.PcmBuffer = grown;
    if (grown == nullptr) return 0;  // the set-up fails once the graph completes
    a.PcmCapacity = capacity;
  }
  std::memcpy(a.PcmBuffer + a.PcmLength, data, static_cast<size_t>(length));
  a.PcmLength = needed;
  return 0;
}

int DShowMp3_Setup(SOUND_CONVERTER* c) {
  // Clears the pointer first, so that Terminate finds null if set-up fails before a buffer is
  // allocated.
  Area(c) = DShowConverterArea{};
  int result = -1;
  {
    // The inner scope tears the graph down before Terminate can free the buffer that its callback
    // writes to.
    DShowGraphParts g;
    const LONGLONG fileSize = ReadWholeFile(c, &g.file);
    if (fileSize > 0 && BuildGraph(c, g, fileSize) == 0 && RunToCompletion(c, g) == 0) result = 0;
  }
  if (result != 0) {
    DShowMp3_Terminate(c);
    return -1;
  }
  // One block holds one second of sound, for example 176400 bytes for 44100 Hz, 16-bit stereo.
  c->DestDataSize = c->OutFormat.nAvgBytesPerSec;
  return 0;
}

int DShowMp3_Decode(SOUND_CONVERTER* c) {
  DShowConverterArea& a = Area(c);
  if (a.PcmBuffer == nullptr || a.ReadPosition >= a.PcmLength) return -1;
  // The last block may be short: 400000 bytes in blocks of 176400 come out as 176400, 176400 and
  // 47200.
  const LONGLONG n = std::min(a.PcmLength - a.ReadPosition, c->DestDataSize);
  std::memcpy(c->DestData, a.PcmBuffer + a.ReadPosition, static_cast<size_t>(n));
  a.ReadPosition += n;
  c->DestDataValidNum = n;
  return 0;
}

int DShowMp3_Seek(SOUND_CONVERTER* c, LONGLONG sample) {
  DShowConverterArea& a = Area(c);
  // Samples become bytes through the block size, so sample 1000 at 4 bytes is byte 4000. A
  // position past the end is clamped to it, and the next Decode returns -1.
  a.ReadPosition = std::clamp<LONGLONG>(sample * c->OutFormat.nBlockAlign, 0, a.PcmLength);
  c->DestDataValidNum = 0;
  c->DestDataCompNum = 0;
  c->DestDataCompNumAll = sample * c->OutFormat.nBlockAlign;
  return 0;
}

LONGLONG DShowMp3_GetTotalSize(const SOUND_CONVERTER* c) { return c->Area.DShow.PcmLength; }

void DShowMp3_Terminate(SOUND_CONVERTER* c) {
  FreeTrackedMemory(Area(c).PcmBuffer);
  // Resetting the area also zeroes length and position, so a later Decode returns -1.
  Area(c) = DShowConverterArea{};
}

}  // namespace ViRer
