// The sample grabber: an in-place filter that accepts the types it is told
// to and hands every media sample to its callback on the streaming thread.
#include <new>

#include "Source/Library/Main/Windows/VrUseCStrmBaseFilter.h"

namespace ViRer {

const IID IID_IGrabberSample = {0x56524753u, 0x4752, 0x4142, {0x42, 0x45, 0x52, 0, 0, 0, 0, 1}};

D_CSampleGrabberInPin::D_CSampleGrabberInPin(D_CSampleGrabber* grabber, HRESULT* result)
    : D_CTransInPlaceInputPin("SampleGrabberInputPin", grabber, result, u"Input"), grabber_(grabber) {}

HRESULT D_CSampleGrabberInPin::SetMediaType(const D_CMediaType* type) {
  const HRESULT hr = D_CTransInPlaceInputPin::SetMediaType(type);
  std::lock_guard<std::recursive_mutex> hold(grabber_->grabberLock_);
  grabber_->typeChanged_ = true;
  return hr;
}

D_CSampleGrabber::D_CSampleGrabber(HRESULT* result)
    : D_CTransInPlaceFilter("SampleGrabber", nullptr, GUID_NULL, result) {}

D_CSampleGrabber* D_CSampleGrabber::CreateInstance(IUnknown* outer, HRESULT* result) {
  *result = S_OK;
  if (outer != nullptr) {
    *result = E_INVALIDARG;
    return nullptr;
  }
  auto* grabber = new (std::nothrow) D_CSampleGrabber(result);
  if (grabber == nullptr || !grabber->MakePins()) {
    delete grabber;
    *result = E_OUTOFMEMORY;
    return nullptr;
  }
  return grabber;
}

D_CTransInPlaceInputPin* D_CSampleGrabber::MakeInputPin(HRESULT* result) {
  return new (std::nothrow) D_CSampleGrabberInPin(this, result);
}

void* D_CSampleGrabber::NonDelegatingQuery(REFIID iid) {
  return iid == IID_IGrabberSample ? static_cast<D_IGrabberSample*>(this) : nullptr;
}

HRESULT D_CSampleGrabber::SetAcceptedMediaType(const AM_MEDIA_TYPE* type) {
  std::lock_guard<std::recursive_mutex> hold(grabberLock_);
  if (type == nullptr) {
    accepted_.Clear();
    return S_OK;
  }
  accepted_ = *type;
  return accepted_.majortype == type->majortype ? S_OK : E_OUTOFMEMORY;
}

HRESULT D_CSampleGrabber::GetConnectedMediaType(AM_MEDIA_TYPE* type) {
  if (input_ == nullptr || !input_->IsConnected()) return VFW_E_NOT_CONNECTED;
  return input_->ConnectionMediaType(type);
}

HRESULT D_CSampleGrabber::SetCallback(D_SAMPLECALLBACK callback, void* user) {
  std::lock_guard<std::recursive_mutex> hold(grabberLock_);
  callback_ = callback;
  callbackUser_ = user;
  return S_OK;
}

HRESULT D_CSampleGrabber::CheckInputType(const D_CMediaType* type) {
  std::lock_guard<std::recursive_mutex> hold(grabberLock_);
  const D_CMediaType& a = accepted_;
  if (a.majortype == GUID_NULL) return S_OK;
  if (!(type->majortype == a.majortype)) return VFW_E_INVALID_MEDIA_TYPE;
  if (!(a.subtype == GUID_NULL) && !(type->subtype == a.subtype)) return VFW_E_INVALID_MEDIA_TYPE;
  if (!(a.formattype == GUID_NULL) && !(type->formattype == a.formattype)) return VFW_E_INVALID_MEDIA_TYPE;
  return S_OK;
}

HRESULT D_CSampleGrabber::Receive(IMediaSample* sample) {
  IMediaSample* out = sample;
  if (output_->IsConnected() && UsingDifferentAllocators()) {
    out = Copy(sample);
    if (out == nullptr) return E_UNEXPECTED;
  } else {
    out->AddRef();
  }
  HRESULT keep = 0;
  {
    std::lock_guard<std::recursive_mutex> hold(grabberLock_);
    if (callback_ != nullptr) {
      REFERENCE_TIME start = 0, stop = 0;
      out->GetTime(&start, &stop);
      start += input_->CurrentStartTime();
      stop += input_->CurrentStartTime();
      keep = callback_(out, &start, &stop, typeChanged_ ? TRUE : FALSE, callbackUser_);
      typeChanged_ = false;
    }
  }
  HRESULT hr = S_OK;
  if (keep == 0 && output_->IsConnected()) hr = output_->Deliver(out);
  out->Release();
  return hr;
}

}  // namespace ViRer
