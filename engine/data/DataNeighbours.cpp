/*
 * Gives both table entries callable defaults, so early callers need no null check.
 */
#include "engine/data/DataNeighbours.h"

namespace {

std::string NoLocation() { return ""; }
void NoVariable(int32_t, int32_t) {}

}  // namespace

DataNeighbourTable DataNeighbours = {&NoLocation, &NoVariable};
