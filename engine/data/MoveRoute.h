// Move routes of events and of the set-move-route command.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MoveCommand {
  uint8_t Code = 0;
  std::vector<int32_t> Arguments;
  std::string Text;
  bool operator==(const MoveCommand&) const = default;
};

inline constexpr int MOVE_ROUTE_OPTION_COUNT = 6;

struct SaveStream;

struct MoveRoute {
  // 0 move type, 1 animation speed, 2 move speed, 3 move frequency, 4 option
  // bits, 5 route flags (bit 0 repeat, bit 1 skip commands that cannot be done).
  uint8_t Options[MOVE_ROUTE_OPTION_COUNT] = {0, 3, 3, 3, 3, 2};
  std::vector<MoveCommand> Commands;

  void Assign(const MoveRoute& route);
  // The route's part of a save (engine/data/MoveRoute_Save.h).
  void Save(SaveStream& stream) const;
  bool Read(SaveStream& stream);
  bool operator==(const MoveRoute&) const = default;
};
