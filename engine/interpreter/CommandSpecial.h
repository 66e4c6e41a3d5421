// The special command (10001): the restart of the program, a folder made, a
// JPEG screenshot, a file copied, and the chip images the map draws.
#pragma once

#include <string>

#include "engine/interpreter/CommandResult.h"
#include "platform/base/WinTypes.h"

// The highest chip a chip image may be set for: its entry, 100032, is the
// last tile.
inline constexpr int32_t CHIP_IMAGE_CHIP_MAX = 100031;

// The steps of the restart that reach the shell, the library and the
// process; the shell puts its own in at start, a test its recorders.
struct RestartStepTable {
  void (*CloseDebugWindow)();
  // Every graph, sound and font released, then the media library ended.
  void (*EndLibrary)();
  BOOL (*RemoveFont)(const char16_t* name, DWORD flags, void* reserved);
  // The program file the new process starts from.
  std::string (*ProgramPath)();
  void (*Exit)(int code);
};
extern RestartStepTable RestartSteps;

CommandResult CommandSpecial(EventInterpreter& interp);
// The restart's steps that the shell gives: its debug window's close and the
// program's path.
void InstallRestartSteps(void (*closeDebugWindow)(), std::string (*programPath)());
