// The identifiers of the DirectShow stand-in's interfaces, classes and
// media types.
#include "platform/dshow/DShow.h"

namespace {
// Builds each identifier from one small number, which is added to the first field while the other
// fields stay the same, so two identifiers differ exactly when their numbers differ: Id(0x310)
// starts with 0x56820310. As Id is constexpr, the constants below hold their values before tables
// elsewhere copy them during start-up.
constexpr GUID Id(std::uint32_t n) { return {0x56820000u + n, 0x4453, 0x4857, {0x49, 0x44, 0x53, 0, 0, 0, 0, 1}}; }
}  // namespace

const IID IID_IPin = Id(1);
const IID IID_IEnumPins = Id(2);
const IID IID_IEnumMediaTypes = Id(3);
const IID IID_IEnumFilters = Id(4);
const IID IID_IMediaFilter = Id(5);
const IID IID_IBaseFilter = Id(6);
const IID IID_IFilterGraph = Id(7);
const IID IID_IGraphBuilder = Id(8);
const IID IID_IMediaControl = Id(9);
const IID IID_IMediaEvent = Id(10);
const IID IID_IMediaEventSink = Id(11);
const IID IID_IMediaSample = Id(12);
const IID IID_IMemAllocator = Id(13);
const IID IID_IMemInputPin = Id(14);
const IID IID_IAsyncReader = Id(15);
const GUID CLSID_FilterGraph = Id(0x100);
const GUID CLSID_NullRenderer = Id(0x101);
const GUID MEDIATYPE_Stream = Id(0x200);
const GUID MEDIATYPE_Audio = Id(0x201);
const GUID MEDIASUBTYPE_MPEG1Audio = Id(0x300);
const GUID MEDIASUBTYPE_PCM = Id(0x301);
const GUID MEDIASUBTYPE_IEEE_FLOAT = Id(0x302);
const GUID FORMAT_WaveFormatEx = Id(0x400);
// From here the groups continue out of order: 0x102 follows 0x101 and 16 follows 15, so a new
// number must be checked against the whole list.
const GUID CLSID_SystemClock = Id(0x102);
const IID IID_IReferenceClock = Id(16);
const IID IID_IMediaSeeking = Id(17);
const IID IID_IBasicAudio = Id(18);
const GUID MEDIATYPE_Video = Id(0x202);
const GUID MEDIASUBTYPE_RGB24 = Id(0x310);
const GUID MEDIASUBTYPE_RGB32 = Id(0x311);
const GUID MEDIASUBTYPE_RGB565 = Id(0x312);
const GUID MEDIASUBTYPE_RGB555 = Id(0x313);
const GUID MEDIASUBTYPE_RGB8 = Id(0x314);
const GUID FORMAT_VideoInfo = Id(0x401);
const GUID TIME_FORMAT_MEDIA_TIME = Id(0x500);
const GUID TIME_FORMAT_FRAME = Id(0x501);
