/*
 * Copies and compares event commands together with their routes, and ends command lists. A command
 * owns its route through a unique pointer, so a copy gets a new MoveRoute of its own and equality
 * compares the contents of the routes.
 */
#include "engine/data/EventCommand.h"

EventCommand::EventCommand(const EventCommand& other)
    : Arguments(other.Arguments),
      Indent(other.Indent),
      Texts(other.Texts),
      Route(other.Route ? std::make_unique<MoveRoute>(*other.Route) : nullptr),
      JumpInfo(other.JumpInfo),
      OperandAddresses(other.OperandAddresses) {}

EventCommand& EventCommand::operator=(const EventCommand& other) {
  // The full copy is built first and then moved in, so a copy that throws leaves this command as
  // it was.
  if (this != &other) *this = EventCommand(other);
  return *this;
}

bool EventCommand::operator==(const EventCommand& other) const {
  bool sameRoute = Route && other.Route ? *Route == *other.Route : !Route && !other.Route;
  return sameRoute && Arguments == other.Arguments && Indent == other.Indent && Texts == other.Texts &&
         JumpInfo == other.JumpInfo && OperandAddresses == other.OperandAddresses;
}

void TerminateCommandList(std::vector<EventCommand>& commands) {
  if (commands.empty()) commands.emplace_back();
  std::vector<int32_t>& arguments = commands.back().Arguments;
  if (arguments.empty()) arguments.push_back(0);
  arguments[0] = EVENT_COMMAND_END_CODE;
}
