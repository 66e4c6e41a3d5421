// The reference counting and QueryInterface shared by the objects of the
// Direct3D 11, DXGI and Direct3D 9 stand-ins.
#pragma once

#include <atomic>

#include "platform/dxcommon/Unknown.h"

// Reference counting and QueryInterface for one object; `Query` names the
// interfaces the object answers.
template <class Interface>
class ComObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (PlatformCOM_IsInterfaceRefused(iid)) return E_NOINTERFACE;
    void* found = (iid == IID_IUnknown) ? static_cast<void*>(static_cast<IUnknown*>(this)) : Query(iid);
    if (!found) return E_NOINTERFACE;
    AddRef();
    *out = found;
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  virtual ~ComObject() = default;

 protected:
  virtual void* Query(REFIID) { return nullptr; }

 private:
  std::atomic<ULONG> references_{1};
};
