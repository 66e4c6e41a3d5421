// Graphs made from image files, image files in memory, Windows bitmaps and
// images: one load job per request, run through one path; a source that is
// no image may be a movie (VrGraphics_Movie).
#include <cstring>

#include "Source/Library/Main/VrGraphics_Load.h"
#include "Source/Library/Main/VrGraphics_Internal.h"

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/Windows/VrBaseImageWin_DIB.h"
#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "platform/gdi/GDI.h"

namespace ViRer {

namespace {

// Counted in WCHAR units, not bytes; it sizes the stack buffers for converted paths.
constexpr size_t kPathUnits = 2048;

// A Windows bitmap and its alpha bitmap (same header) as images of their own.
int DecodeBitmapSource(const GRAPH_LOAD_JOB& job, GRAPH_DECODED_IMAGES* out) {
  // Like the other decoders, this returns 0 for an image with alpha, 1 for an image alone and -1
  // for failure. MirrorDecoded and FreeDecodedGraphImages rely on that code to know whether Alpha
  // holds anything.
  if (ConvDIBToBaseImage(job.BitmapInfo, const_cast<void*>(job.Bitmap), &out->Image, 1) != 1) return -1;
  if (!job.AlphaBitmap) return 1;
  const BITMAPINFO* alphaInfo = job.AlphaBitmapInfo ? job.AlphaBitmapInfo : job.BitmapInfo;
  if (ConvDIBToBaseImage(alphaInfo, const_cast<void*>(job.AlphaBitmap), &out->Alpha, 1) == 1) return 0;
  // The colour image has to be released here: a negative result makes FreeDecodedGraphImages
  // return without freeing anything.
  FreeBaseImage(&out->Image);
  return -1;
}

int DecodeFileSource(const GRAPH_LOAD_JOB& job, GRAPH_DECODED_IMAGES* out) {
  // Worked on as a copy because the job is const and the loader takes a pointer to the parameters.
  BASEIMAGE_LOAD_PARAMS params = job.Params.Image;
  const int skipColorKey = job.Params.DecoderOption;
  if (job.Path) {
    // A null alpha target tells the loader that no separate alpha image is wanted.
    BASEIMAGE* alpha = job.Params.Setup.NoAlphaImageFile ? nullptr : &out->Alpha;
    return LoadImageWithAlphaImage(&params, job.Path, nullptr, 0, 0, nullptr, 0, 0, &out->Image, alpha, 0,
                                   skipColorKey);
  }
  if (job.FileImageSize <= 0) return -1;
  // Alpha data counts only with both a pointer and a positive size; otherwise the load goes on
  // without it instead of failing.
  const bool alpha = job.AlphaFileImage && job.AlphaFileImageSize > 0;
  return LoadImageWithAlphaImage(&params, nullptr, job.FileImage, size_t(job.FileImageSize), 1, job.AlphaFileImage,
                                 alpha ? size_t(job.AlphaFileImageSize) : 0, 1, &out->Image,
                                 alpha ? &out->Alpha : nullptr, 0, skipColorKey);
}

void MirrorDecoded(GRAPH_DECODED_IMAGES* decoded) {
  FlipBaseImageHorizontal(&decoded->Image);
  if (decoded->Result == 0) FlipBaseImageHorizontal(&decoded->Alpha);
}

void LogMissingFile(const WCHAR* path) {
  WCHAR full[kPathUnits];
  // If the path cannot be resolved, the buffer is ended at once so that the log call never reads
  // unset characters.
  if (ConvertToFullPath(path, full, kPathUnits) < 0) full[0] = 0;
  WriteLogFmtW(u"画像ファイル %s がありません", full);
}

bool FileExists(const WCHAR* path) {
  const DWORD_PTR stream = FileStream_Open(path, 0, 1, 0);
  if (!stream) return false;
  FileStream_Close(stream);
  return true;
}

// A source that does not decode: a file that exists, or a file image, is
// taken as a movie.
int LoadNonImage(const GRAPH_LOAD_JOB& job) {
  // A reload never turns into a movie, and neither does a bitmap or BASEIMAGE source, as there is
  // no file or file data to open.
  if (job.Reload || (!job.Path && !job.FileImage)) return -1;
  // Checked only after decoding has failed, so that a missing file gets its own log message and a
  // present one goes on to be tried as a movie.
  if (job.Path && !FileExists(job.Path)) {
    LogMissingFile(job.Path);
    return -1;
  }
  if (OpenMovieGraph(job.Handle, &job) != 0) return -1;
  return FillGraph(job.Handle, 0, 0, 0, 0);
}

int LoadGraphCore(const GRAPH_LOAD_JOB& job) {
  GRAPH_DECODED_IMAGES decoded;
  // Only a failed decode leads to the movie attempt. An image that decodes but cannot be put into
  // the graph fails the load outright.
  if (DecodeGraphLoadSource(job, &decoded) != 0) return LoadNonImage(job);
  int result = CreateGraphImageFromBaseImage(job.Params.Setup, job.Handle, job.Reload, &decoded.Image,
                                             DecodedAlpha(decoded), nullptr);
  // Reload information is recorded only once the graph holds the image, for new graphs and reloads
  // alike.
  if (result == 0) result = StoreGraphLoadReloadInfo(job, job.Handle);
  // Runs on success and failure alike, because it also undoes the mirroring of a caller's image.
  FreeDecodedGraphImages(job, &decoded);
  return result;
}

bool SameSize(const BASEIMAGE* image, const BASEIMAGE* other) {
  return !other || (other->width == image->width && other->height == image->height);
}

}  // namespace

// The sources are tried in a fixed order: path or file data, then bitmap, then BASEIMAGE. The
// first one set is used, even if it then fails to decode. On success the caller must pass the
// result to FreeDecodedGraphImages with the same job.
int DecodeGraphLoadSource(const GRAPH_LOAD_JOB& job, GRAPH_DECODED_IMAGES* out) {
  *out = GRAPH_DECODED_IMAGES{};
  out->Owned = 1;
  if (job.Path || job.FileImage) {
    out->Result = DecodeFileSource(job, out);
  } else if (job.BitmapInfo && job.Bitmap) {
    out->Result = DecodeBitmapSource(job, out);
  } else if (job.Image) {
    // Copies the descriptor, not the pixels, so Owned is cleared to keep the caller's memory from
    // being freed with the decoded images.
    out->Image = *job.Image;
    if (job.AlphaImage) out->Alpha = *job.AlphaImage;
    out->Owned = 0;
    out->Result = job.AlphaImage ? 0 : 1;
  } else {
    out->Result = -1;
  }
  if (out->Result < 0) return -1;
  if (job.Mirror == 1) MirrorDecoded(out);
  return 0;
}

void FreeDecodedGraphImages(const GRAPH_LOAD_JOB& job, GRAPH_DECODED_IMAGES* decoded) {
  if (decoded->Result < 0) return;
  if (!decoded->Owned) {
    // Borrowed pixels were flipped in place, so a second flip puts the caller's image back as it
    // was. This is why the job's Mirror must not change between decoding and freeing.
    if (job.Mirror == 1) MirrorDecoded(decoded);
  } else {
    FreeBaseImage(&decoded->Image);
    if (decoded->Result == 0) FreeBaseImage(&decoded->Alpha);
  }
  // Makes a second call on the same struct do nothing, preventing a double free or another flip.
  decoded->Result = -1;
}

int CreateGraphImageFromBaseImage(const GRAPH_SETUP_PARAMS& setup, int handle, int reload, const BASEIMAGE* image,
                                  const BASEIMAGE* alphaImage, void* job) {
  const GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, job != nullptr);
  // An alpha image must match the colour image in width and height; a missing one passes.
  if (!graph || !image || !SameSize(image, alphaImage)) return -1;
  if (reload) {
    // A reload keeps the existing graph and only replaces its pixels, so a 64 by 64 graph refuses
    // a 128 by 64 image.
    if (graph->Width != image->width || graph->Height != image->height) return -1;
  } else {
    GRAPH_SETUP_PARAMS own = setup;
    // Set on the copy before UsesPaletteImage sees it, so the palette choice is made with the cube
    // map state known. Six faces make a cube map.
    own.CubeMap = image->cubeFaceCount == 6;
    const int alpha = image->format.alphaWidth > 0 || alphaImage != nullptr;
    const int palette = UsesPaletteImage(own, image, alphaImage);
    // Palette images ask for 8 bits and others pass 0. A mip count below 2 is passed as -1, so an
    // image with just its base level does not request a chain.
    if (SetupGraphImageSource(&own, handle, image->width, image->height, alpha, palette, palette ? 8 : 0,
                              image->format.kind, image->mipCount >= 2 ? image->mipCount : -1, job) != 0)
      return -1;
  }
  const RECT whole{0, 0, image->width, image->height};
  return BltBaseImageToGraphImage(&whole, 0, 0, handle, image, alphaImage, setup.BlendGraph, 0, 0, job);
}

int StoreGraphLoadReloadInfo(const GRAPH_LOAD_JOB& job, int handle) {
  return SetGraphReloadInfo(&job.Params.NoReloadInfo, handle, job.Path, job.BitmapInfo, job.Bitmap, job.AlphaBitmap,
                            job.FileImage, job.FileImageSize, job.AlphaFileImage, job.AlphaFileImageSize, job.Image,
                            job.AlphaImage, job.Mirror, 0, job.Params.DecoderOption, -1, nullptr);
}

int InitGraphLoadParams(GRAPH_LOAD_PARAMS* params) {
  *params = GRAPH_LOAD_PARAMS{};
  InitBaseImageLoadParams(&params->Image, 0);
  InitMovieLoadParam(&params->Movie);
  CaptureGraphSetupParams(&params->Setup);
  params->DecoderOption = g_GraphCreateOptions.DecoderOption;
  return 0;
}

int InitGraphLoadJob(GRAPH_LOAD_JOB* job) {
  *job = GRAPH_LOAD_JOB{};
  // Fills in the current creation settings, so settings changed after this point do not reach the
  // job.
  InitGraphLoadParams(&job->Params);
  job->Handle = -1;
  job->BaseHandle = -1;
  job->TextureFlag = 1;
  return 0;
}

// Returns the new handle for a fresh load, but 0 for a successful reload, whose handle the caller
// already has. Both give -1 on failure.
int RunGraphLoadJob(GRAPH_LOAD_JOB* job) {
  if (!job || !g_GraphicsSystem.Started) return -1;
  WaitWhileWindowInactive();
  if (job->Reload) {
    // A reload needs an existing graph that is not still being loaded asynchronously.
    if (!GetGraphRecord(job->Handle, 1) || IsHandleASyncLoading(job->Handle)) return -1;
  } else {
    const int wanted = job->Params.Setup.WantedHandle;
    // A wanted handle of 0 or less counts as no request and is passed as -1.
    job->Handle = AllocateHandle(GRAPH_HANDLE_TYPE, 0, wanted > 0 ? wanted : -1);
    if (job->Handle == -1) return -1;
  }
  // Loads run here at once: no loader thread takes jobs in this build.
  if (LoadGraphCore(*job) != 0) {
    // Only a handle allocated above is given back. A failed reload leaves the caller's handle
    // allocated.
    if (!job->Reload) {
      FreeHandle(job->Handle);
      job->Handle = -1;
    }
    return -1;
  }
  return job->Reload ? 0 : job->Handle;
}

// ---- the public loads
namespace {

int LoadFileJob(const WCHAR* path, int reload, int graph, int textureFlag, int mirror, int surfaceMode,
                int blendGraph) {
  if (!path) return -1;
  GRAPH_LOAD_JOB job;
  InitGraphLoadJob(&job);
  job.Path = path;
  job.Reload = reload;
  job.Handle = reload ? graph : -1;
  job.TextureFlag = textureFlag, job.Mirror = mirror, job.SurfaceMode = surfaceMode;
  // Must follow InitGraphLoadJob, which resets the whole job, Setup included.
  job.Params.Setup.BlendGraph = blendGraph;
  return RunGraphLoadJob(&job);
}

void StartLoadJob(GRAPH_LOAD_JOB* job, const GRAPH_LOAD_PARAMS* params, int reload, int graph, int textureFlag,
                  int mirror) {
  InitGraphLoadJob(job);
  // Given parameters replace the captured defaults as a whole; null keeps the defaults.
  if (params) job->Params = *params;
  job->Reload = reload;
  job->Handle = reload ? graph : -1;
  job->TextureFlag = textureFlag, job->Mirror = mirror;
}

}  // namespace

int LoadGraphFromFileExW(const WCHAR* path, int textureFlag, int mirror, int surfaceMode) {
  return LoadFileJob(path, 0, -1, textureFlag, mirror, surfaceMode, 0);
}

int LoadGraphFromFileEx(const char* path, int textureFlag, int mirror, int surfaceMode) {
  WCHAR wide[kPathUnits];
  // A path that is null or fails to convert, for instance by not fitting the buffer, ends the load
  // before a job is made.
  if (!path || FilePathToWide(path, wide, kPathUnits) < 0) return -1;
  return LoadGraphFromFileExW(wide, textureFlag, mirror, surfaceMode);
}

// The flag is inverted on the way: 0 gives a texture flag of 1, and any other value gives 0.
int LoadGraphFromFile(const char* path, int flag) { return LoadGraphFromFileEx(path, !flag, 0, 0); }
int LoadGraphFromFileW(const WCHAR* path, int flag) { return LoadGraphFromFileExW(path, !flag, 0, 0); }

// The final 1 sets BlendGraph, which goes to both the graph's setup and the pixel transfer.
int LoadBlendImageGraphW(const WCHAR* path) { return LoadFileJob(path, 0, -1, 1, 0, 0, 1); }

int LoadBlendImageGraph(const char* path) {
  WCHAR wide[kPathUnits];
  if (!path || FilePathToWide(path, wide, kPathUnits) < 0) return -1;
  return LoadBlendImageGraphW(wide);
}

int ReloadGraphFromFileW(const WCHAR* path, int graph, int mirror) {
  return LoadFileJob(path, 1, graph, 1, mirror, 0, 0);
}

int ReloadGraphFromFile(const char* path, int graph, int mirror) {
  WCHAR wide[kPathUnits];
  if (!path || FilePathToWide(path, wide, kPathUnits) < 0) return -1;
  return ReloadGraphFromFileW(wide, graph, mirror);
}

int CreateGraphFromMemoryImageWithLoadParams(const GRAPH_LOAD_PARAMS* params, int reload, int graph, const void* data,
                                             int size, const void* alphaData, int alphaSize, int textureFlag,
                                             int mirror, int) {
  // Tested before the job is built, so empty data never allocates a handle.
  if (!data || size <= 0) return -1;
  GRAPH_LOAD_JOB job;
  StartLoadJob(&job, params, reload, graph, textureFlag, mirror);
  job.FileImage = data, job.FileImageSize = size;
  job.AlphaFileImage = alphaData, job.AlphaFileImageSize = alphaSize;
  return RunGraphLoadJob(&job);
}

int CreateGraphFromBaseImageWithLoadParams(const GRAPH_LOAD_PARAMS* params, int reload, int graph,
                                           const BASEIMAGE* image, const BASEIMAGE* alphaImage, int textureFlag,
                                           int mirror, int, void*) {
  if (!image) return -1;
  GRAPH_LOAD_JOB job;
  StartLoadJob(&job, params, reload, graph, textureFlag, mirror);
  // Only pointers are stored, which is enough because RunGraphLoadJob finishes the load before it
  // returns.
  job.Image = image, job.AlphaImage = alphaImage;
  return RunGraphLoadJob(&job);
}

int CreateGraphFromMemoryImage(const void* data, int size, const void* alphaData, int alphaSize, int textureFlag,
                               int mirror) {
  return CreateGraphFromMemoryImageWithLoadParams(nullptr, 0, -1, data, size, alphaData, alphaSize, textureFlag, mirror,
                                                  0);
}

// Takes the reload path with default parameters, so the new image must have the graph's size, and
// success returns 0 rather than the handle.
int RebuildGraphFromMemoryImage(const void* data, int size, int graph, const void* alphaData, int alphaSize,
                                int textureFlag, int mirror) {
  return CreateGraphFromMemoryImageWithLoadParams(nullptr, 1, graph, data, size, alphaData, alphaSize, textureFlag,
                                                  mirror, 0);
}

}  // namespace ViRer
