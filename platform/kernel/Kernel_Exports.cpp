// The kernel's entries for the module registry.
#include <iterator>

#include "platform/kernel/Kernel.h"
#include "platform/module/Module.h"

// Builds the tables through which the module registry finds kernel functions by module and name.
// KERNEL_ENTRY turns one function name into a row: the module's name, the function's name as text
// and its address. The two shorthands below fix the module name, the arrays collect the rows, and
// the two functions at the end hand out each array with its length. Name and address come from the
// same token, so they can't drift apart.
#define KERNEL_ENTRY(module, name) \
  { module, #name, PlatformModule_Proc(&name) }
// The name passes through two macros. If a function name were itself defined as a macro, it would
// be expanded here, before KERNEL_ENTRY makes text of it, and the table would list the expanded
// name.
#define KERNEL32(name) KERNEL_ENTRY("kernel32.dll", name)
#define WINMM(name) KERNEL_ENTRY("winmm.dll", name)

namespace {

// A function missing from this list can still be called directly, but its name is not in the table
// handed to the registry. A name that no included header declares stops the build.
const PlatformModuleExport kKernel32[] = {
    KERNEL32(GetLastError),
    KERNEL32(SetLastError),
    KERNEL32(QueryPerformanceCounter),
    KERNEL32(QueryPerformanceFrequency),
    KERNEL32(GetTickCount),
    KERNEL32(GetTickCount64),
    KERNEL32(Sleep),
    KERNEL32(CreateWaitableTimerExW),
    KERNEL32(SetWaitableTimer),
    KERNEL32(CancelWaitableTimer),
    KERNEL32(GetLocalTime),
    KERNEL32(GetSystemTime),
    KERNEL32(CloseHandle),
    KERNEL32(WaitForSingleObject),
    KERNEL32(WaitForMultipleObjects),
    KERNEL32(CreateThread),
    KERNEL32(ResumeThread),
    KERNEL32(SuspendThread),
    KERNEL32(SetThreadPriority),
    KERNEL32(GetThreadPriority),
    KERNEL32(GetCurrentThreadId),
    KERNEL32(GetCurrentThread),
    KERNEL32(GetCurrentProcessId),
    KERNEL32(GetCurrentProcess),
    KERNEL32(ExitThread),
    KERNEL32(GetExitCodeThread),
    KERNEL32(GetThreadId),
    KERNEL32(InitializeCriticalSection),
    KERNEL32(InitializeCriticalSectionAndSpinCount),
    KERNEL32(EnterCriticalSection),
    KERNEL32(TryEnterCriticalSection),
    KERNEL32(LeaveCriticalSection),
    KERNEL32(DeleteCriticalSection),
    KERNEL32(CreateEventW),
    KERNEL32(CreateEventA),
    KERNEL32(SetEvent),
    KERNEL32(ResetEvent),
    KERNEL32(InterlockedIncrement),
    KERNEL32(InterlockedDecrement),
    KERNEL32(InterlockedExchange),
    KERNEL32(InterlockedCompareExchange),
    KERNEL32(InterlockedExchangeAdd),
    KERNEL32(CreateFileW),
    KERNEL32(CreateFileA),
    KERNEL32(ReadFile),
    KERNEL32(WriteFile),
    KERNEL32(SetFilePointer),
    KERNEL32(SetFilePointerEx),
    KERNEL32(GetFileSize),
    KERNEL32(GetFileSizeEx),
    KERNEL32(SetEndOfFile),
    KERNEL32(FlushFileBuffers),
    KERNEL32(GetFileTime),
    KERNEL32(FindFirstFileW),
    KERNEL32(FindNextFileW),
    KERNEL32(FindFirstFileA),
    KERNEL32(FindNextFileA),
    KERNEL32(FindClose),
    KERNEL32(DeleteFileW),
    KERNEL32(DeleteFileA),
    KERNEL32(CreateDirectoryW),
    KERNEL32(CreateDirectoryA),
    KERNEL32(RemoveDirectoryW),
    KERNEL32(RemoveDirectoryA),
    KERNEL32(MoveFileW),
    KERNEL32(MoveFileExW),
    KERNEL32(CopyFileW),
    KERNEL32(GetFileAttributesW),
    KERNEL32(GetFileAttributesA),
    KERNEL32(GetFileAttributesExW),
    KERNEL32(GetCurrentDirectoryW),
    KERNEL32(GetCurrentDirectoryA),
    KERNEL32(SetCurrentDirectoryW),
    KERNEL32(SetCurrentDirectoryA),
    KERNEL32(GetModuleFileNameW),
    KERNEL32(GetModuleFileNameA),
    KERNEL32(GetFullPathNameW),
    KERNEL32(GetTempPathW),
    KERNEL32(GetTempFileNameW),
    KERNEL32(GetDiskFreeSpaceExW),
    KERNEL32(GlobalMemoryStatusEx),
    KERNEL32(GetSystemInfo),
    KERNEL32(GetNativeSystemInfo),
    KERNEL32(GetVersionExA),
    KERNEL32(GetVersionExW),
    KERNEL32(GetSystemDefaultLCID),
    KERNEL32(GetUserDefaultLCID),
    KERNEL32(GetSystemDefaultLangID),
    KERNEL32(GetUserDefaultLangID),
    KERNEL32(GetUserDefaultUILanguage),
    KERNEL32(GetLocaleInfoW),
    KERNEL32(GetLocaleInfoA),
    KERNEL32(GetComputerNameW),
    KERNEL32(OutputDebugStringW),
    KERNEL32(OutputDebugStringA),
    KERNEL32(LoadLibraryW),
    KERNEL32(LoadLibraryA),
    KERNEL32(LoadLibraryExW),
    KERNEL32(LoadLibraryExA),
    KERNEL32(GetProcAddress),
    KERNEL32(FreeLibrary),
    KERNEL32(GetModuleHandleW),
    KERNEL32(GetModuleHandleA),
};

// These sit apart because callers look the timer functions up under "winmm.dll"; GetTickCount and
// Sleep belong to the other table.
const PlatformModuleExport kWinmm[] = {
    WINMM(timeGetTime),
    WINMM(timeBeginPeriod),
    WINMM(timeEndPeriod),
};

}  // namespace

// The count must not be null. It is taken from the array itself, so a new row needs no other
// change.
const PlatformModuleExport* Kernel_ModuleExports(std::size_t* count) {
  *count = std::size(kKernel32);
  return kKernel32;
}

const PlatformModuleExport* KernelWinmm_ModuleExports(std::size_t* count) {
  *count = std::size(kWinmm);
  // The array has static storage, so the pointer stays valid for the whole run and the caller must
  // not free it.
  return kWinmm;
}
