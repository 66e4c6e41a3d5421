// The prescan of the common events: comment runs, loop and branch targets,
// label jumps, variable operations and database accesses compiled into codes
// whose jump targets and operand cells are known before they run.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/data/EventCommand.h"

struct VariableStore;

// Compiled command codes.
inline constexpr int32_t CODE_COMMENT_RUN = 103000;
inline constexpr int32_t CODE_BRANCH_ONE = 111000;  // + operator 0 to 6
inline constexpr int32_t CODE_BREAK_COMPILED = 171000;
inline constexpr int32_t CODE_CONTINUE_COMPILED = 176000;
inline constexpr int32_t CODE_LOOP_ZERO = 179000;
inline constexpr int32_t CODE_VARIABLE_COMPILED = 210000;  // + 10 f + g
inline constexpr int32_t CODE_VARIABLE_DIVIDE = 210040;    // + g
inline constexpr int32_t CODE_DATABASE_WRITE = 250100;
inline constexpr int32_t CODE_DATABASE_READ = 250101;
inline constexpr int32_t CODE_ELSE_COMPILED = 420000;
inline constexpr int32_t CODE_ENDLESS_LOOP_END = 498000;
inline constexpr int32_t CODE_COUNTED_LOOP_END = 498001;

inline constexpr int32_t LABEL_POP_MARKER = -1;

void PrescanCommonEvents(VariableStore& store);
// The index of the label a jump at jumpAt goes to (the first before the
// jump, else the first after it), or -1; adjust gets the loop-stack changes
// in the order they apply: pop markers and loop descriptors (indent x 10,
// + 1 for an endless loop).
int32_t ScanLabelJump(const std::vector<EventCommand>& list, int32_t jumpAt,
                      const std::function<bool(const EventCommand&)>& isLabel, std::deque<int32_t>& adjust);
// The prescan of one command list of common event `commonEvent`.
void PrescanCommandList(std::vector<EventCommand>& commands, VariableStore& store, int32_t commonEvent);
// Turns compiled commands back into their user codes (J and A emptied).
void UncompileCommandList(std::vector<EventCommand>& commands);
