/*
 * Writes a move route to a save stream and reads it back. Both directions go through the same
 * fields in the same order, so a change to one needs the matching change in the other. The
 * MoveRoute members only forward to the free functions.
 */
#include "engine/data/MoveRoute_Save.h"

#include <cstdint>

#include "engine/data/SaveStream.h"

namespace {

// Bytes at least taken by one stored command: code, argument count, text length.
constexpr size_t COMMAND_MIN_BYTES = 1 + 4 + 4;

bool ReadCommand(SaveStream& stream, MoveCommand& command) {
  int32_t count = 0;
  if (!stream.ReadUInt8(command.Code) || !stream.ReadCount(count, 4)) return false;
  command.Arguments.assign(static_cast<size_t>(count), 0);
  for (int32_t& argument : command.Arguments) {
    if (!stream.ReadInt32(argument)) return false;
  }
  return stream.ReadTextUtf8(command.Text);
}

}  // namespace

void MoveRouteSave(const MoveRoute& route, SaveStream& stream) {
  stream.WriteBytes(route.Options, MOVE_ROUTE_OPTION_COUNT);
  stream.WriteInt32(static_cast<int32_t>(route.Commands.size()));
  for (const MoveCommand& command : route.Commands) {
    stream.WriteUInt8(command.Code);
    stream.WriteInt32(static_cast<int32_t>(command.Arguments.size()));
    for (int32_t argument : command.Arguments) stream.WriteInt32(argument);
    stream.WriteText32(command.Text);
  }
}

bool MoveRouteRead(MoveRoute& route, SaveStream& stream) {
  int32_t count = 0;
  // A stored command takes at least 9 bytes, so a count of 3 stands for at least 27. If the count
  // fails, the old commands remain beside the newly read options.
  if (!stream.ReadBytes(route.Options, MOVE_ROUTE_OPTION_COUNT) || !stream.ReadCount(count, COMMAND_MIN_BYTES)) {
    return false;
  }
  // Drops any earlier commands; after a failure below, the commands not reached stay blank.
  route.Commands.assign(static_cast<size_t>(count), MoveCommand{});
  for (MoveCommand& command : route.Commands) {
    if (!ReadCommand(stream, command)) return false;
  }
  return true;
}

void MoveRoute::Save(SaveStream& stream) const { MoveRouteSave(*this, stream); }
bool MoveRoute::Read(SaveStream& stream) { return MoveRouteRead(*this, stream); }
