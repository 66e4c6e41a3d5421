// Fuzz target: an archive image opened from memory, then every member looked
// up and decoded.
#include <cstdint>
#include <cstddef>
#include <string>
#include <vector>

#include "VrArchive_.h"

namespace {

void DecodeEveryMember(const ViRer::VRA_Archive& archive) {
  for (int i = 0; i < archive.EntryCount; ++i) {
    const ViRer::VRA_FileEntry& e = archive.Entries[i];
    const std::string name(e.Name, e.NameLength);
    if (ViRer::VRA_FindEntryUtf8(&archive, name.data(), name.size()) == nullptr) __builtin_trap();
    if (e.Size > (16u << 20)) continue;
    std::vector<uint8_t> out(e.Size + 1);
    ViRer::VRA_DecodeMember(&e, archive.Image + e.Position, out.data());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const char* key : {static_cast<const char*>(nullptr), "fuzz-key"}) {
    ViRer::VRA_Archive archive;
    ViRer::VRA_InitializeArchive(&archive);
    if (ViRer::VRA_OpenFromMemory(&archive, data, size, key, 0, 0, 0) == 0) {
      DecodeEveryMember(archive);
    }
    ViRer::VRA_TerminateArchive(&archive);
  }
  return 0;
}
