// The movie renderer: the media-type check and setting, the buffers of the
// newest frame and the rendering of a sample into them.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "Source/Library/Main/VrBaseImage_Video.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/Windows/VrUseCStrmBaseFilter.h"

namespace ViRer {

// Turns the samples that end a movie's filter graph into the newest frame, held in buffers the
// movie module can copy. CheckMediaType has to accept a type before SetMediaType is given it,
// because the format code it stores decides the pitch, plane sizes and palette. DoRenderSample
// then fills the buffers, making an RGB frame, a pair of planes or both. Buffers, sizes and the
// new-frame flag change under FrameLock, which the private helpers expect their caller to hold.
const GUID CLSID_D_CMovieRender = {0x71771540u, 0x2017, 0x11CF, {0xAE, 0x26, 0x00, 0x20, 0xAF, 0xD7, 0x97, 0x67}};

namespace {

const char kSource[] = "VrUseCStrmBaseFilter_MovieRender.cpp";

struct FormatRow {
  const GUID* subtype;
  int code;
};

const FormatRow kFormats[] = {
    {&MEDIASUBTYPE_RGB24, D_MOVIERENDER_RGB24},   {&MEDIASUBTYPE_RGB32, D_MOVIERENDER_RGB32},
    {&MEDIASUBTYPE_YV12, D_MOVIERENDER_YV12},     {&MEDIASUBTYPE_NV12, D_MOVIERENDER_NV12},
    {&MEDIASUBTYPE_YUY2, D_MOVIERENDER_YUY2},     {&MEDIASUBTYPE_UYVY, D_MOVIERENDER_UYVY},
    {&MEDIASUBTYPE_YVYU, D_MOVIERENDER_YVYU},     {&MEDIASUBTYPE_NV11, D_MOVIERENDER_NV11},
    {&MEDIASUBTYPE_RGB565, D_MOVIERENDER_RGB565}, {&MEDIASUBTYPE_RGB555, D_MOVIERENDER_RGB555},
    {&MEDIASUBTYPE_RGB8, D_MOVIERENDER_RGB8},
};

// Relies on the YUV codes running without a gap from 2 to 7. The two tables below are indexed by
// code minus 2, so a new YUV code needs an entry in both, at the same place.
bool IsYuv(int code) { return code >= D_MOVIERENDER_YV12 && code <= D_MOVIERENDER_NV11; }

using YuvToXRGB = int (*)(const BYTE*, int, int, BASEIMAGE*);
using YuvToPlanes = int (*)(const BYTE*, int, int, BYTE*, BYTE*);

// The converter and splitter of each YUV format, from code 2 on.
const YuvToXRGB kToXRGB[] = {&YuvYV12ToXRGB32, &YuvNV12ToXRGB32, &YuvYUY2ToXRGB32,
                             &YuvUYVYToXRGB32, &YuvYVYUToXRGB32, &YuvNV11ToXRGB32};
const YuvToPlanes kToPlanes[] = {&YuvYV12ToPlanes, &YuvNV12ToPlanes, &YuvYUY2ToPlanes,
                                 &YuvUYVYToPlanes, &YuvYVYUToPlanes, &YuvNV11ToPlanes};

// Bytes per row, rounded up to a multiple of 4: width 5 gives 16 for RGB24, 12 for the 16-bit
// formats and 8 for RGB8. YUV formats get 4 bytes a pixel because their RGB frame is copied from
// the XRGB image.
int PitchOf(int code, int width) {
  switch (code) {
    case D_MOVIERENDER_RGB24: return (width * 3 + 3) & ~3;
    case D_MOVIERENDER_RGB565:
    case D_MOVIERENDER_RGB555: return (width * 2 + 3) & ~3;
    case D_MOVIERENDER_RGB8: return (width + 3) & ~3;
    default: return width * 4;
  }
}

// Sizes whose products stay far inside the allocator's range.
constexpr int kMaxSide = 16384;

}  // namespace

D_CMovieRender::D_CMovieRender(IUnknown* outer, HRESULT* result)
    : D_CBaseVideoRenderer(CLSID_D_CMovieRender, nullptr, outer, result), QueryShaderLevel(&GetShaderModelLevel) {
  if (result != nullptr) *result = S_OK;
}

D_CMovieRender::~D_CMovieRender() {
  std::lock_guard<std::mutex> hold(FrameLock);
  FreeBuffers();
  FreeBaseImage(&XRGBImage);
}

HRESULT D_CMovieRender::CheckMediaType(const D_CMediaType* pmt) {
  if (pmt == nullptr) return E_POINTER;
  if (!(pmt->formattype == FORMAT_VideoInfo)) return E_INVALIDARG;
  if (!(pmt->majortype == MEDIATYPE_Video)) return E_FAIL;
  for (const FormatRow& row : kFormats) {
    if (*row.subtype == pmt->subtype) {
      // Checking a type has this side effect: SetMediaType does not look at the subtype itself and
      // uses the code of the last type accepted here.
      FormatCode = row.code;
      return S_OK;
    }
  }
  return E_FAIL;
}

HRESULT D_CMovieRender::SetMediaType(const D_CMediaType* pmt) {
  if (pmt == nullptr) return E_POINTER;
  if (pmt->pbFormat == nullptr || pmt->cbFormat < sizeof(VIDEOINFOHEADER)) return E_INVALIDARG;
  VIDEOINFOHEADER v;
  std::memcpy(&v, pmt->pbFormat, sizeof(v));
  const LONG height = v.bmiHeader.biHeight;
  // The side limits are tested before the height is negated, so the negation cannot overflow.
  if (v.bmiHeader.biWidth <= 0 || v.bmiHeader.biWidth > kMaxSide || height == 0 || height < -kMaxSide ||
      height > kMaxSide || !MovieFrameFits(v.bmiHeader.biWidth, height < 0 ? -LONGLONG{height} : height))
    return E_INVALIDARG;
  std::lock_guard<std::mutex> hold(FrameLock);
  Width = v.bmiHeader.biWidth;
  Height = height < 0 ? -height : height;
  // A positive height means the rows are stored bottom-up: 480 sets the flag, while -480 gives
  // Height 480 and a top-down frame.
  BottomUpFlag = height > 0 ? 1 : 0;
  // The old image has the old size, and AllocateBuffers makes a new one only when there are no
  // pixels.
  FreeBaseImage(&XRGBImage);
  XRGBImage = BASEIMAGE{};
  Pitch = PitchOf(FormatCode, Width);
  if (IsYuv(FormatCode)) {
    // YUV rows are taken as top-down whatever the sign of the height.
    BottomUpFlag = 0;
    ConvertFlag = 1;
    NoPlanesFlag = QueryShaderLevel() < 200 ? 1 : 0;
    YWidth = Width;
    YHeight = Height;
    YPitch = Width;
    if (FormatCode == D_MOVIERENDER_YV12 || FormatCode == D_MOVIERENDER_NV12) {
      // Chroma is halved both ways; an odd width of 5 gives UVWidth 2 and a pitch of 4, two bytes
      // for each U and V pair.
      UVWidth = Width / 2;
      UVHeight = Height / 2;
      UVPitch = Width & ~1;
    } else {
      // Chroma keeps the full height here: at width 16, NV11 gets 4 pairs and a pitch of 8, the
      // others 8 pairs and 16.
      UVWidth = FormatCode == D_MOVIERENDER_NV11 ? Width / 4 : Width / 2;
      UVHeight = Height;
      UVPitch = UVWidth * 2;
    }
  } else {
    ConvertFlag = 0;
  }
  if (FormatCode == D_MOVIERENDER_RGB8) {
    // The palette follows the header; what the block lacks stays zero.
    std::memset(Palette, 0, sizeof(Palette));
    // The size check at the top keeps this subtraction from wrapping below zero.
    std::memcpy(Palette, pmt->pbFormat + sizeof(VIDEOINFOHEADER),
                std::min<size_t>(sizeof(Palette), pmt->cbFormat - sizeof(VIDEOINFOHEADER)));
  }
  // Has to come before AllocateBuffers, which keeps any buffer that is already there, even one of
  // the old size.
  FreeBuffers();
  SetMediaTypeFlag = 1;
  AllocateBuffers();
  NewFrameFlag = 0;
  return S_OK;
}

// UVPlane points into YPlane's block, so it is cleared but not freed on its own.
void D_CMovieRender::FreeBuffers() {
  if (ImageBuffer != nullptr) FreeTrackedMemory(ImageBuffer);
  if (YPlane != nullptr) FreeTrackedMemory(YPlane);
  ImageBuffer = YPlane = UVPlane = nullptr;
}

// Makes only what is missing. DoRenderSample calls it for every sample, so an allocation that
// failed is tried again at the next one.
void D_CMovieRender::AllocateBuffers() {
  if (!SetMediaTypeFlag) return;
  if (ConvertFlag && XRGBImage.pixels == nullptr && MakeXRGB8BaseImage(Width, Height, &XRGBImage) != 0)
    XRGBImage = BASEIMAGE{};
  if (ImageBuffer == nullptr)
    ImageBuffer = static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(Pitch) * Height, kSource, __LINE__));
  if (YPlane != nullptr || NoPlanesFlag || !IsYuv(FormatCode)) return;
  // One block holds both planes: NV12 at 640 x 480 takes 307200 bytes for Y and 240 * 640 = 153600
  // for UV.
  const size_t y = static_cast<size_t>(YHeight) * YPitch, uv = static_cast<size_t>(UVHeight) * UVPitch;
  YPlane = static_cast<BYTE*>(AllocTrackedMemory(y + uv, kSource, __LINE__));
  UVPlane = YPlane != nullptr ? YPlane + y : nullptr;
}

// At 640 x 480, YV12, NV12 and NV11 each need 460800 bytes and the three packed YUV formats
// 614400.
size_t D_CMovieRender::SampleBytes() const {
  const size_t w = static_cast<size_t>(Width), h = static_cast<size_t>(Height), area = w * h;
  switch (FormatCode) {
    case D_MOVIERENDER_YV12: return area + area / 4 + (w / 2) * (h / 2);
    case D_MOVIERENDER_NV12: return area + (h / 2) * w;
    case D_MOVIERENDER_YUY2:
    case D_MOVIERENDER_UYVY:
    case D_MOVIERENDER_YVYU: return area * 2;
    case D_MOVIERENDER_NV11: return area + h * (w / 2);
    default: return static_cast<size_t>(Pitch) * h;
  }
}

// The caller has checked that ImageBuffer exists and that the sample is long enough. Whole rows of
// Pitch bytes are copied from either source, so the XRGB image's rows must be Width * 4 bytes
// long.
void D_CMovieRender::MakeRgbFrame(const BYTE* data) {
  RGBMadeFlag = 1;
  const BYTE* from = data;
  if (ConvertFlag) {
    // Without its XRGB image a YUV sample gives no RGB frame.
    if (XRGBImage.pixels == nullptr) return;
    kToXRGB[FormatCode - D_MOVIERENDER_YV12](data, Width, Height, &XRGBImage);
    from = XRGBImage.pixels;
  }
  const size_t pitch = static_cast<size_t>(Pitch);
  if (BottomUpFlag) {
    // Source row 0 goes to the last row, so the kept frame is top-down for either orientation.
    for (int i = 0; i < Height; ++i) std::memcpy(ImageBuffer + (Height - 1 - i) * pitch, from + i * pitch, pitch);
  } else {
    std::memcpy(ImageBuffer, from, pitch * Height);
  }
  NewFrameFlag = 1;
}

void D_CMovieRender::SplitPlanes(const BYTE* data) {
  kToPlanes[FormatCode - D_MOVIERENDER_YV12](data, YWidth, YHeight, YPlane, UVPlane);
  NewFrameFlag = 1;
}

HRESULT D_CMovieRender::DoRenderSample(IMediaSample* pMediaSample) {
  if (pMediaSample == nullptr) return E_POINTER;
  std::lock_guard<std::mutex> hold(FrameLock);
  // The early exits from here on report success and leave the previous frame as it was.
  if (!SetMediaTypeFlag) return S_OK;
  AllocateBuffers();
  BYTE* data = nullptr;
  if (FAILED(pMediaSample->GetPointer(&data)) || data == nullptr) return S_OK;
  // A sample shorter than a frame of its format is not rendered.
  const long length = pMediaSample->GetActualDataLength();
  // The negative test comes first, because the cast would turn a negative length into a huge one
  // that passes.
  if (length < 0 || static_cast<size_t>(length) < SampleBytes()) return S_OK;
  // Without planes each sample makes an RGB frame; with them that stops once RGBMadeFlag is set,
  // and later samples only fill the planes.
  if (ImageBuffer != nullptr && (YPlane == nullptr || !RGBMadeFlag)) MakeRgbFrame(data);
  if (YPlane != nullptr) SplitPlanes(data);
  return S_OK;
}

}  // namespace ViRer
