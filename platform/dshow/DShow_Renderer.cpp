// The null renderer: takes any type and tells the graph EC_COMPLETE at the
// end of the stream.
#include <new>

#include "platform/dshow/DShow_Filters.h"

namespace {

class RendererInputPin final : public D_CBaseInputPin {
 public:
  RendererInputPin(D_CBaseFilter* filter, std::recursive_mutex* lock)
      : D_CBaseInputPin("Renderer input pin", filter, lock, nullptr, u"In") {}
  HRESULT CheckMediaType(const D_CMediaType*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EndOfStream() override;
  HRESULT STDMETHODCALLTYPE Receive(IMediaSample*) override { return S_OK; }
};

class RendererFilter final : public D_CBaseFilter {
 public:
  // The base class and the pin are both given the address of one mutex. lock_ is declared before
  // pin_, so it is built before the pin and destroyed after it.
  RendererFilter() : D_CBaseFilter("Null renderer", nullptr, &lock_, GUID_NULL), pin_(this, &lock_) {}
  int GetPinCount() override { return 1; }
  D_CBasePin* GetPin(int index) override { return index == 0 ? &pin_ : nullptr; }

 private:
  std::recursive_mutex lock_;
  RendererInputPin pin_;
};

HRESULT RendererInputPin::EndOfStream() {
  filter_->NotifyEvent(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(filter_)));
  return S_OK;
}

}  // namespace

// Returns null when allocation fails; otherwise the caller gets a pointer with a reference added
// for it. The void* holds an IUnknown*, so it has to be cast back to that type first.
void* DShow_CreateNullRenderer() {
  auto* f = new (std::nothrow) RendererFilter;
  if (f != nullptr) f->AddRef();
  return static_cast<IUnknown*>(static_cast<IBaseFilter*>(f));
}

HRESULT DShow_SetPcmMediaType(D_CMediaType* type, const WAVEFORMATEX& format) {
  type->Clear();
  type->SetType(MEDIATYPE_Audio);
  type->SetSubtype(MEDIASUBTYPE_PCM);
  type->SetFormatType(FORMAT_WaveFormatEx);
  type->bFixedSizeSamples = TRUE;
  // One sample is one block across all channels: 16-bit stereo gives 4 bytes.
  type->lSampleSize = format.nBlockAlign;
  // Copies only the fixed structure, without any extra format bytes after it.
  return type->SetFormat(&format, sizeof(format)) ? S_OK : E_OUTOFMEMORY;
}
