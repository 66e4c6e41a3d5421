// One command of an event command list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/MoveRoute.h"

inline constexpr int32_t EVENT_COMMAND_END_CODE = -1;

struct EventCommand {
  // Argument 0 is the command code, argument k (k >= 1) operand k.
  std::vector<int32_t> Arguments;
  int8_t Indent = 0;
  std::vector<std::string> Texts;
  // The route of a set-move-route command; none for other commands.
  std::unique_ptr<MoveRoute> Route;
  // Filled by the common-event prescan, empty otherwise.
  std::vector<int32_t> JumpInfo;
  std::vector<int32_t*> OperandAddresses;

  EventCommand() = default;
  EventCommand(const EventCommand& other);
  EventCommand& operator=(const EventCommand& other);
  EventCommand(EventCommand&&) noexcept = default;
  EventCommand& operator=(EventCommand&&) noexcept = default;

  bool operator==(const EventCommand& other) const;

  int32_t Code() const { return Arguments.empty() ? 0 : Arguments[0]; }
  // Argument k, 0 when the command has fewer.
  int32_t Argument(size_t k) const { return k < Arguments.size() ? Arguments[k] : 0; }
};

// Marks the last command of a list as the end of the list (code -1); an
// empty list gets one end command.
void TerminateCommandList(std::vector<EventCommand>& commands);
