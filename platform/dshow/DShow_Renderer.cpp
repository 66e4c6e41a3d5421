// The renderers: the null renderer takes any type, the audio renderer PCM
// (it counts the bytes it takes and plays nothing); both tell the graph
// EC_COMPLETE at the end of the stream.
#include <atomic>
#include <new>

#include "platform/dshow/DShow_Filters.h"

namespace {

bool g_AudioRendererMissing = false;
std::atomic<long long> g_AudioRendererBytes{0};

class RendererFilter;

class RendererInputPin final : public D_CBaseInputPin {
 public:
  RendererInputPin(D_CBaseFilter* filter, std::recursive_mutex* lock, bool pcmOnly)
      : D_CBaseInputPin("Renderer input pin", filter, lock, nullptr, u"In"), pcmOnly_(pcmOnly) {}
  HRESULT CheckMediaType(const D_CMediaType* type) override {
    if (!pcmOnly_) return S_OK;
    return type->majortype == MEDIATYPE_Audio && type->formattype == FORMAT_WaveFormatEx ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE EndOfStream() override;
  HRESULT STDMETHODCALLTYPE Receive(IMediaSample* sample) override {
    if (pcmOnly_ && sample != nullptr) g_AudioRendererBytes += sample->GetActualDataLength();
    return S_OK;
  }

 private:
  bool pcmOnly_;
};

class RendererFilter final : public D_CBaseFilter {
 public:
  explicit RendererFilter(bool pcmOnly) : D_CBaseFilter("Renderer", nullptr, &lock_, GUID_NULL), pin_(this, &lock_, pcmOnly) {}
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

IBaseFilter* MakeRenderer(bool pcmOnly) {
  auto* f = new (std::nothrow) RendererFilter(pcmOnly);
  if (f != nullptr) f->AddRef();
  return f;
}

}  // namespace

void* DShow_CreateNullRenderer() { return static_cast<IUnknown*>(MakeRenderer(false)); }
IBaseFilter* DShow_CreateAudioRenderer() { return MakeRenderer(true); }
bool DShow_AudioRendererAvailable() { return !g_AudioRendererMissing; }
void DShow_SetAudioRendererMissing(bool missing) { g_AudioRendererMissing = missing; }
long long DShow_AudioRendererBytes() { return g_AudioRendererBytes; }

HRESULT DShow_SetPcmMediaType(D_CMediaType* type, const WAVEFORMATEX& format) {
  type->Clear();
  type->SetType(MEDIATYPE_Audio);
  type->SetSubtype(MEDIASUBTYPE_PCM);
  type->SetFormatType(FORMAT_WaveFormatEx);
  type->bFixedSizeSamples = TRUE;
  type->lSampleSize = format.nBlockAlign;
  return type->SetFormat(&format, sizeof(format)) ? S_OK : E_OUTOFMEMORY;
}
