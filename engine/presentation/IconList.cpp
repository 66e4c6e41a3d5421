// The icons of texts: "BasicData/icon<number>.png", listed by the game's
// "EncodedIconList.xxxxx" when it has one (archived data cannot be listed),
// else found in the folder.
#include "engine/presentation/IconList.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "engine/base/LibraryCalls.h"
#include "engine/base/FileUtil.h"
#include "engine/data/GraphicList.h"
#include "engine/base/TextUtil.h"
#include "engine/presentation/FontHandleCache.h"
#include "engine/presentation/FontHandleCache.h"
#include "engine/base/EngineGlobals.h"
#include "platform/kernel/Kernel.h"

namespace {

using IconFiles = std::vector<std::pair<std::string, int32_t>>;  // name, number

constexpr size_t kNumberStart = 4;  // after "icon"

// The icon number read from up to `digits` characters after "icon".
int32_t IconNumber(const std::string& name, size_t digits) {
  if (name.size() <= kNumberStart) return 0;
  return static_cast<int32_t>(std::strtol(name.substr(kNumberStart, digits).c_str(), nullptr, 10));
}

// The whole list file, as far as it can be read (its stated size is only a
// first guess).
bool ReadListFile(const std::string& path, std::string& text) {
  const int file = LibraryCalls.OpenFileHandle(path.c_str());
  if (file == 0) return false;
  char buffer[4096];
  for (int got; (got = LibraryCalls.ReadFileHandle(buffer, sizeof buffer, file)) > 0;) text.append(buffer, got);
  LibraryCalls.CloseFileHandle(file);
  text = text.substr(0, text.find('\0'));
  return true;
}

// The list file's lines; lines that could name something outside the data
// folder are left out.
IconFiles ListedIcons(const std::string& text) {
  IconFiles files;
  const std::string lines = ReplaceAll(text, "\r", "");
  for (size_t start = 0; start < lines.size();) {
    size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    const std::string line = lines.substr(start, end - start);
    if (!line.empty() && IsSafeRelativePath(line, 0)) files.emplace_back("BasicData/" + line, IconNumber(line, 4));
    start = end + 1;
  }
  return files;
}

// The files of the folder that match a pattern, in name order.
std::vector<std::string> MatchingFiles(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do names.emplace_back(found.cFileName);
  while (FindNextFileA(find, &found));
  FindClose(find);
  return names;
}

IconFiles FolderIcons() {
  IconFiles files;
  const std::string folder = AbsoluteDataFolder + "BasicData/";
  for (const std::string& name : MatchingFiles(folder + "icon???.png"))
    files.emplace_back("BasicData/" + name, IconNumber(name, 3));
  for (const std::string& name : MatchingFiles(folder + "icon????.png")) {
    const int32_t number = IconNumber(name, 4);
    if (number >= 1000) files.emplace_back("BasicData/" + name, number);
  }
  return files;
}

void ReleaseIcons() {
  FontHandleCacheRecord& cache = FontHandleCache;
  for (int32_t handle : cache.IconHandles)
    if (handle > 0) LibraryCalls.ReleaseGraphHandle(handle);
  cache.IconHandles.clear();
  cache.IconWidths.assign(ICON_TABLE_SIZE, 0);
  cache.IconHeights.assign(ICON_TABLE_SIZE, 0);
}

void LoadIcon(const std::string& name, int32_t number) {
  FontHandleCacheRecord& cache = FontHandleCache;
  const int32_t handle = LoadSystemGraphic(name, 1, 1, nullptr, true);
  if (handle == -1) return;
  if (cache.IconHandles.size() <= static_cast<size_t>(number))
    cache.IconHandles.resize(static_cast<size_t>(number) + 1, 0);
  int32_t& entry = cache.IconHandles[static_cast<size_t>(number)];
  if (entry > 0) LibraryCalls.ReleaseGraphHandle(entry);  // a later file of the same number wins
  entry = handle;
  if (static_cast<size_t>(number) >= cache.IconWidths.size()) {
    cache.IconWidths.resize(static_cast<size_t>(number) + 1, 0);
    cache.IconHeights.resize(static_cast<size_t>(number) + 1, 0);
  }
  LibraryCalls.GetGraphHandleSize(handle, &cache.IconWidths[number], &cache.IconHeights[number]);
}

}  // namespace

void LoadIconList() {
  ClearFontCache();
  ReleaseIcons();
  std::string listText;
  const IconFiles files = ReadListFile(AbsoluteDataFolder + "BasicData/EncodedIconList.xxxxx", listText)
                              ? ListedIcons(listText)
                              : FolderIcons();
  for (const auto& [name, number] : files)
    if (number >= 0) LoadIcon(name, number);
}
