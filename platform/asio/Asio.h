// What the ASIO output needs: the driver's interface (a COM object made
// in-process from the class the registry lists), its records and callbacks,
// the sample types it may report, and the system functions through which
// the drivers are found (the registry, the lower-case conversion, the file
// search and the class-identifier parsing).  This system has no registry:
// the four registry functions are in no module, so no driver is ever found
// unless a test provides them.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/dxcommon/Unknown.h"
#include "platform/kernel/Kernel.h"

using ASIOBool = long;
using ASIOError = long;
using ASIOSampleRate = double;
inline constexpr ASIOError ASE_OK = 0;
inline constexpr ASIOError ASE_NotPresent = -1000;
inline constexpr ASIOError ASE_InvalidMode = -995;

// The little-endian sample types a driver may report for its channels that
// the own mixer writes (16, 24 and 32-bit integers, 32-bit float); a driver
// of any other type is not used.
enum ASIOSampleType : long {
  ASIO_SAMPLE_INT16 = 16,
  ASIO_SAMPLE_INT24 = 17,  // 3-byte samples
  ASIO_SAMPLE_INT32 = 18,
  ASIO_SAMPLE_FLOAT32 = 19,
};

struct AsioSampleTypeInfo {
  ASIOSampleType type;
  const char16_t* name;
  int bits, validBits, isFloat;
};
// The entry of a type, or null for one the output cannot write.
const AsioSampleTypeInfo* Asio_FindSampleType(long type);

struct ASIOChannelInfo {
  long channel;
  ASIOBool isInput;
  ASIOBool isActive;
  long channelGroup;
  ASIOSampleType type;
  char name[32];
};

struct ASIOBufferInfo {
  ASIOBool isInput;
  long channelNum;
  void* buffers[2];  // the two halves the driver switches between
};

struct ASIOCallbacks {
  void (*bufferSwitch)(long half, ASIOBool directProcess);
  void (*sampleRateDidChange)(ASIOSampleRate rate);
  long (*asioMessage)(long selector, long value, void* message, double* opt);
};

struct IASIO : IUnknown {
  virtual ASIOBool init(void* systemHandle) = 0;
  virtual ASIOError start() = 0;
  virtual ASIOError stop() = 0;
  virtual ASIOError getBufferSize(long* minimum, long* maximum, long* preferred, long* granularity) = 0;
  virtual ASIOError getChannelInfo(ASIOChannelInfo* info) = 0;
  virtual ASIOError getSampleRate(ASIOSampleRate* rate) = 0;
  virtual ASIOError setSampleRate(ASIOSampleRate rate) = 0;
  virtual ASIOError createBuffers(ASIOBufferInfo* infos, long channels, long bufferSize,
                                  const ASIOCallbacks* callbacks) = 0;
  virtual ASIOError disposeBuffers() = 0;
  virtual ASIOError outputReady() = 0;

 protected:
  ~IASIO() = default;
};

// The registry as the driver search reads it.
PLATFORM_DECLARE_HANDLE(HKEY);
using REGSAM = DWORD;
using LSTATUS = LONG;
inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u));
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr DWORD REG_SZ = 1;
inline constexpr LSTATUS ERROR_NO_MORE_ITEMS = 259;

using RegOpenKeyExWFunction = LSTATUS(WINAPI*)(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, HKEY* result);
using RegEnumKeyWFunction = LSTATUS(WINAPI*)(HKEY key, DWORD index, LPWSTR name, DWORD units);
using RegQueryValueExWFunction = LSTATUS(WINAPI*)(HKEY key, LPCWSTR name, DWORD* reserved, DWORD* type, BYTE* data,
                                                  DWORD* bytes);
using RegCloseKeyFunction = LSTATUS(WINAPI*)(HKEY key);
using CharLowerWFunction = LPWSTR(WINAPI*)(LPWSTR text);
using FindFirstFileWFunction = HANDLE(WINAPI*)(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
using FindCloseFunction = BOOL(WINAPI*)(HANDLE find);
using CLSIDFromStringFunction = HRESULT(WINAPI*)(LPCWSTR text, GUID* classId);
