// Shared pieces of the data-file loaders.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/data/DataReadCursor.h"
#include "engine/data/EventCommand.h"
#include "engine/data/MoveRoute.h"

// Unscrambles a whole file of the given kind and sets the cursor on its body
// (texts in the locale unless the header marks UTF-8); false when the header
// is not one of that kind.
bool OpenDataBody(std::vector<uint8_t>& bytes, const char* tag, std::string_view keyText, const std::string& locale,
                  DataReadCursor& cursor);
bool ReadTextList(DataReadCursor& cursor, std::vector<std::string>& texts);
bool ReadMoveRoute(DataReadCursor& cursor, MoveRoute& route);
bool ReadCommandList(DataReadCursor& cursor, std::vector<EventCommand>& commands);
std::u16string WideOf(const std::string& text);

// A count of records of at least minBytes each, then the records, then the
// end of the body.
template <typename Record, typename Reader>
bool ReadRecords(DataReadCursor& cursor, size_t minBytes, std::vector<Record>& records, Reader reader) {
  int32_t count = 0;
  if (!cursor.ReadCount(count, minBytes)) return false;
  records.resize(static_cast<size_t>(count));
  for (Record& record : records) {
    if (!reader(cursor, record)) return false;
  }
  return cursor.AtEnd();
}
