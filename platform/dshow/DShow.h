// DirectShow as the media library's filter graph code calls it: filters,
// their pins and the pin enumerator.  Only what the library uses is declared;
// the objects themselves come from whoever builds the graph.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/dxcommon/Unknown.h"

enum PIN_DIRECTION : int {
  PINDIR_INPUT = 0,
  PINDIR_OUTPUT = 1,
};

struct IPin : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryDirection(PIN_DIRECTION* direction) = 0;

 protected:
  ~IPin() = default;
};

// Hands out a filter's pins in order; Next gives each pin with a reference
// the caller owns, and S_FALSE (or a failure) once there are no more.
struct IEnumPins : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Next(ULONG count, IPin** pins, ULONG* fetched) = 0;

 protected:
  ~IEnumPins() = default;
};

using REFERENCE_TIME = LONGLONG;

// One buffer of a stream's data as it travels between pins.
struct IMediaSample : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetPointer(BYTE** buffer) = 0;
  virtual long STDMETHODCALLTYPE GetSize() = 0;
  virtual long STDMETHODCALLTYPE GetActualDataLength() = 0;

 protected:
  ~IMediaSample() = default;
};

struct IBaseFilter : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** pins) = 0;

 protected:
  ~IBaseFilter() = default;
};
