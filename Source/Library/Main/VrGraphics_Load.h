// What the loads of graphs share inside the graphics module: the decoding
// of a load job's source and the creation of a graph from the decoded
// picture.
#pragma once

#include "Source/Library/Main/VrGraphics_Internal.h"

namespace ViRer {

struct GRAPH_DECODED_IMAGES {
  BASEIMAGE Image;
  BASEIMAGE Alpha;
  int Result;  // -1 failed, 0 image and alpha image, 1 image only
  int Owned;   // 1: decoded here and freed here; 0: the caller's images
};

// Decodes the first source of the job (file, image file in memory, Windows
// bitmap, given images) and mirrors it when the job says so; 0 or -1.
int DecodeGraphLoadSource(const GRAPH_LOAD_JOB& job, GRAPH_DECODED_IMAGES* decoded);
// Frees decoded images, or mirrors the caller's images back.
void FreeDecodedGraphImages(const GRAPH_LOAD_JOB& job, GRAPH_DECODED_IMAGES* decoded);
inline const BASEIMAGE* DecodedAlpha(const GRAPH_DECODED_IMAGES& decoded) {
  return decoded.Result == 0 ? &decoded.Alpha : nullptr;
}
// Sets up a new graph's image source for the picture (or checks that an
// existing graph has its size) and transfers the picture into it.
int CreateGraphImageFromBaseImage(const GRAPH_SETUP_PARAMS& setup, int handle, int reload, const BASEIMAGE* image,
                                  const BASEIMAGE* alphaImage, void* job);
// The job's source as the graph's reload information.
int StoreGraphLoadReloadInfo(const GRAPH_LOAD_JOB& job, int handle);

// The restore's decodes of kept files: the last decode is reused while the
// following graphs come from the same file (or memory image).
struct GRAPH_RELOAD_FILE_CACHE;
GRAPH_RELOAD_FILE_CACHE* CreateGraphReloadFileCache();
void FreeGraphReloadFileCache(GRAPH_RELOAD_FILE_CACHE* cache);
// The decoded picture of the kept file or memory image; null on failure
// (logged).
const BASEIMAGE* DecodeKeptGraphFile(const GRAPH_RELOAD_INFO* reload, GRAPH_RELOAD_FILE_CACHE* cache,
                                     const BASEIMAGE** alphaImage);

}  // namespace ViRer
