/*
 * Copies a whole route, options and commands, skipping self-assignment.
 */
#include "engine/data/MoveRoute.h"

void MoveRoute::Assign(const MoveRoute& route) {
  if (this != &route) *this = route;
}
