// The base of every reference-counted object of the DirectX stand-ins, and
// the test hook that makes their QueryInterface refuse an interface.
#pragma once

#include "platform/base/WinTypes.h"

struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;

 protected:
  ~IUnknown() = default;
};

extern const IID IID_IUnknown;

// Test hook: QueryInterface (and the factory creators) refuse this
// interface with E_NOINTERFACE while it is marked.
void PlatformCOM_SetInterfaceRefused(REFIID iid, bool refused);
void PlatformCOM_ResetRefusedInterfaces();
bool PlatformCOM_IsInterfaceRefused(REFIID iid);
