// The fixed rows of the message catalogue, held in five data files that are read in
// the order below.
#pragma once

#include <span>

struct MessageCatalogueRow {
  const char16_t* key;
  const char16_t* english;  // null: the English text is the key itself
};

extern const std::span<const MessageCatalogueRow> MessageCatalogueRowsStartup;
extern const std::span<const MessageCatalogueRow> MessageCatalogueRowsRun;
extern const std::span<const MessageCatalogueRow> MessageCatalogueRowsCommands;
extern const std::span<const MessageCatalogueRow> MessageCatalogueRowsLoading;
extern const std::span<const MessageCatalogueRow> MessageCatalogueRowsSettings;
