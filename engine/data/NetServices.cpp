#include "engine/data/NetServices.h"

#include <filesystem>
#include <system_error>

bool RemoveNetDownloadFolder(const std::string& gameFolder) {
  if (gameFolder.empty()) return false;
  std::error_code error;
  // Paths are bytes here, as UTF-8.  remove_all removes a link as a link and
  // does not descend through it.
  // Joined as a path, so that "dir" and "dir/" both name dir's own folder
  // (never the sibling "dir_NetDownloadData").
  std::filesystem::remove_all(std::filesystem::path(gameFolder) / NET_DOWNLOAD_FOLDER, error);
  return !error;
}
