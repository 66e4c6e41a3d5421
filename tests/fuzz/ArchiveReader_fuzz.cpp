// Fuzz target: an archive image opened from memory, then every member looked
// up and unpacked as a stream would unpack it, whatever its size: a member
// that makes the reader allocate far more than its pack can describe is for
// the fuzzer's allocation cap to find.
#include <cstdint>
#include <cstddef>
#include <string>

#include "Source/Library/Main/VrArchive_.h"
#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrMemory.h"

namespace {

void DecodeEveryMember(const ViRer::VRA_Archive& archive) {
  for (int i = 0; i < archive.EntryCount; ++i) {
    const ViRer::VRA_FileEntry& e = archive.Entries[i];
    const std::string name(e.Name, e.NameLength);
    if (ViRer::VRA_FindEntryUtf8(&archive, name.data(), name.size()) == nullptr) __builtin_trap();
    ViRer::FreeTrackedMemory(
        ViRer::VRA_UnpackMember(&e, archive.Image + e.Position, 1, ViRer::FILE_UNPACK_LIMIT_DEFAULT));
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
