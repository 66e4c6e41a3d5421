// The in-place transform filter and the shell of a pull source.
#include <cstring>
#include <new>

#include "platform/dshow/DShowBase.h"

// Passes each incoming sample through Transform and on to the connected peer, with both pins
// carrying one media type. The input has to connect first, because the output pin refuses a
// connection before that and then offers just the input's current type. Receive works directly on
// the upstream sample when both pins use the same allocator, and on a copy from the output's
// allocator otherwise. MakePins has to create both pins before samples arrive, since Receive uses
// output_ directly. The pins share the filter's lock.
D_CTransInPlaceInputPin::D_CTransInPlaceInputPin(const char* objectName, D_CTransInPlaceFilter* filter,
                                                 HRESULT* result, const WCHAR* name)
    : D_CBaseInputPin(objectName, filter, &filter->filterLock_, result, name), transform_(filter) {}

HRESULT D_CTransInPlaceInputPin::CheckMediaType(const D_CMediaType* type) {
  const HRESULT hr = transform_->CheckInputType(type);
  if (hr != S_OK) return hr;
  D_CTransInPlaceOutputPin* out = transform_->output_;
  // With a peer already downstream, that peer has to take the type too, because samples go on in
  // the same format. Its refusal, whatever the code, becomes S_FALSE.
  if (out != nullptr && out->IsConnected()) return out->GetConnected()->QueryAccept(type) == S_OK ? S_OK : S_FALSE;
  return S_OK;
}

HRESULT D_CTransInPlaceInputPin::Receive(IMediaSample* sample) { return transform_->Receive(sample); }

HRESULT D_CTransInPlaceInputPin::EndOfStream() {
  D_CTransInPlaceOutputPin* out = transform_->output_;
  return out != nullptr && out->IsConnected() ? out->DeliverEndOfStream() : S_OK;
}

// E_NOTIMPL tells the upstream pin that there is no buffer preference here.
HRESULT D_CTransInPlaceInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) { return E_NOTIMPL; }

D_CTransInPlaceOutputPin::D_CTransInPlaceOutputPin(const char* objectName, D_CTransInPlaceFilter* filter,
                                                   HRESULT* result, const WCHAR* name)
    : D_CBaseOutputPin(objectName, filter, &filter->filterLock_, result, name), transform_(filter) {}

HRESULT D_CTransInPlaceOutputPin::CheckMediaType(const D_CMediaType* type) {
  D_CTransInPlaceInputPin* in = transform_->input_;
  if (in == nullptr || !in->IsConnected()) return VFW_E_NOT_CONNECTED;
  return transform_->CheckInputType(type);
}

HRESULT D_CTransInPlaceOutputPin::GetMediaType(int position, D_CMediaType* type) {
  D_CTransInPlaceInputPin* in = transform_->input_;
  if (in == nullptr || !in->IsConnected()) return E_UNEXPECTED;
  if (position != 0) return VFW_S_NO_MORE_ITEMS;
  *type = in->CurrentMediaType();
  return S_OK;
}

// Asks for the larger of the downstream request and the upstream allocator's buffers, so that Copy
// finds room for a full upstream sample. A request of 1 buffer of 4096 bytes against 4 of 8192
// upstream becomes 4 of 8192.
HRESULT D_CTransInPlaceOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  ALLOCATOR_PROPERTIES wanted = *request;
  D_CTransInPlaceInputPin* in = transform_->input_;
  if (in != nullptr && in->Allocator() != nullptr) {
    ALLOCATOR_PROPERTIES upstream{};
    in->Allocator()->GetProperties(&upstream);
    if (upstream.cbBuffer > wanted.cbBuffer) wanted.cbBuffer = upstream.cbBuffer;
    if (upstream.cBuffers > wanted.cBuffers) wanted.cBuffers = upstream.cBuffers;
  }
  if (wanted.cBuffers < 1) wanted.cBuffers = 1;
  if (wanted.cbBuffer < 1) wanted.cbBuffer = 65536;
  if (wanted.cbAlign < 1) wanted.cbAlign = 1;
  ALLOCATOR_PROPERTIES actual{};
  return allocator->SetProperties(&wanted, &actual);
}

D_CTransInPlaceFilter::D_CTransInPlaceFilter(const char* objectName, IUnknown* outer, const GUID& classId, HRESULT*)
    : D_CBaseFilter(objectName, outer, &filterLock_, classId) {}

D_CTransInPlaceFilter::~D_CTransInPlaceFilter() {
  delete input_;
  delete output_;
}

D_CTransInPlaceInputPin* D_CTransInPlaceFilter::MakeInputPin(HRESULT* result) {
  return new (std::nothrow) D_CTransInPlaceInputPin("TransInPlace input pin", this, result, u"Input");
}

// A false return can leave one pin made; the destructor deletes whatever exists.
bool D_CTransInPlaceFilter::MakePins() {
  HRESULT hr = S_OK;
  input_ = MakeInputPin(&hr);
  if (input_ == nullptr || FAILED(hr)) return false;
  output_ = new (std::nothrow) D_CTransInPlaceOutputPin("TransInPlace output pin", this, &hr, u"Output");
  return output_ != nullptr && SUCCEEDED(hr);
}

D_CBasePin* D_CTransInPlaceFilter::GetPin(int index) {
  if (index == 0) return input_;
  if (index == 1) return output_;
  return nullptr;
}

bool D_CTransInPlaceFilter::UsingDifferentAllocators() const {
  return input_ != nullptr && output_ != nullptr && input_->Allocator() != output_->Allocator();
}

// The returned sample carries one reference, which Receive releases. Null means that no buffer
// came or the data did not fit.
IMediaSample* D_CTransInPlaceFilter::Copy(IMediaSample* source) {
  IMediaSample* target = nullptr;
  if (output_->GetDeliveryBuffer(&target) != S_OK) return nullptr;
  BYTE* from = nullptr;
  BYTE* to = nullptr;
  const long length = source->GetActualDataLength();
  if (length > target->GetSize() || source->GetPointer(&from) != S_OK || target->GetPointer(&to) != S_OK) {
    // Hands the unused buffer back, or the output's allocator would run short.
    target->Release();
    return nullptr;
  }
  std::memcpy(to, from, static_cast<std::size_t>(length));
  target->SetActualDataLength(length);
  REFERENCE_TIME start = 0, stop = 0;
  if (source->GetTime(&start, &stop) == S_OK) target->SetTime(&start, &stop);
  return target;
}

HRESULT D_CTransInPlaceFilter::Receive(IMediaSample* sample) {
  if (!output_->IsConnected()) return Transform(sample);
  IMediaSample* out = sample;
  if (UsingDifferentAllocators()) {
    out = Copy(sample);
    if (out == nullptr) return E_UNEXPECTED;
  } else {
    // Balances the Release below, so the shared sample and the copy end the same way.
    out->AddRef();
  }
  HRESULT hr = Transform(out);
  // S_FALSE from Transform drops the sample: it is not delivered, yet upstream gets S_OK and keeps
  // streaming.
  if (hr == S_OK) hr = output_->Deliver(out);
  out->Release();
  return hr == S_FALSE ? S_OK : hr;
}

D_CAsyncReader::D_CAsyncReader(const char* objectName, IUnknown* outer, HRESULT*)
    : D_CBaseFilter(objectName, outer, &filterLock_, GUID_NULL) {}
