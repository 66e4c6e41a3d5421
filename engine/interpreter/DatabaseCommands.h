// The commands that reach the game databases: the database operation (250),
// the database CSV command (251) and the entry insert, remove and copy
// command (252); beside them the variable operation plus (124), which reads
// the game world into variables.
#pragma once

#include <cstdint>
#include <string>

#include "engine/interpreter/CommandResult.h"

struct Database;


CommandResult CommandDatabaseOperation(EventInterpreter& interp);
CommandResult CommandDatabaseCsv(EventInterpreter& interp);
CommandResult CommandDatabaseInsertRemove(EventInterpreter& interp);
CommandResult CommandVariableOperationPlus(EventInterpreter& interp);

// Set, the next map position outside the map that the variable operation
// plus reads in test play is reported; the report (or such a position
// outside test play) clears it.
extern uint8_t OutOfMapReportArmed;

// The database of a database code (0 changeable, 1 system, 2 user), or none.
Database* DatabaseOfCode(int32_t code);

// The operators of the database operation, on numbers, shared by the
// command and its compiled codes: 0 set, 1 add, 2 subtract, 3 multiply
// (wrapping in 32 bits), 4 divide (by 0: unchanged), 5 remainder (by 0: 0),
// 6 larger, 7 smaller; quotients are taken in 64 bits and wrap as sums do.
// False for codes that store nothing.
bool ApplyDatabaseOperator(int32_t old, int32_t x, int op, int32_t& out);

// The compiled database write or read of a command the prescan compiled.
CommandResult CompiledDatabaseAccess(EventCommand& command, bool write);

// The type, entry and field numbers that the names of a database command
// give (operation-word bits 16, 17 and 18; texts 1, 2 and 3, used when the
// command has at least four texts).  A missing name is reported and gives
// false.  A null field skips the field name.
bool LookUpDatabaseNames(const EventCommand& command, int32_t word, int32_t database, int32_t& type,
                         int32_t& entry, int32_t* field);

// The operation word (argument 4) of a database command, its database code
// (bits 8-11) and the values of its type and entry operands (arguments 1
// and 2).
struct DatabaseCommandTarget {
  int32_t word, database, type, entry;
};
DatabaseCommandTarget ReadDatabaseCommandTarget(EventInterpreter& interp, const EventCommand& command);

// The two negative-number reports the CSV and the insert-remove commands
// share with the database operation: true when neither was made.
bool ReportNegativeTypeAndEntry(int32_t type, int32_t entry);
