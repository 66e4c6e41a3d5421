// A picture divided into a grid of cell graphs: new cells cut out of one
// graph holding the whole picture, or existing cells refilled.
#include "Source/Library/Main/VrGraphics_Load.h"
#include "Source/Library/Main/VrGraphics_Internal.h"

#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/Windows/VrWindow.h"

namespace ViRer {

namespace {

// The grid's step between cells (0 in the job: the cell size).
struct DivStep {
  // Steps between neighbouring cells in whole pixels, used for cutting, for the bounds checks and
  // for the picture rectangles.
  int X, Y;
  // The same steps as floats, resolved separately from the integer ones, so the two pairs may hold
  // different values.
  float XF, YF;
};

// Each of the four steps falls back on its own. With CellWidth 32, a StepX of 0 gives 32, so the
// cells touch; a StepX of 40 leaves 8 unused pixels after each cell.
DivStep StepOf(const GRAPH_LOAD_JOB& job) {
  return DivStep{job.StepX ? job.StepX : job.CellWidth, job.StepY ? job.StepY : job.CellHeight,
                 job.StepXF != 0 ? job.StepXF : job.CellWidthF, job.StepYF != 0 ? job.StepYF : job.CellHeightF};
}

// The column of cell i in the picture: right to left when mirrored.
int PictureColumn(const GRAPH_LOAD_JOB& job, int i) {
  // Cells are numbered row by row. In a 4-column grid cell 5 is in column 1, and a mirrored job
  // reads it from column 4 - 1 - 1 = 2, because the decoded picture has already been flipped as a
  // whole. Columns must not be 0 here; CreateDivGraphFromGraphImage refuses such a job first.
  const int column = i % job.Columns;
  return job.Mirror ? job.Columns - 1 - column : column;
}

// Frees whatever cells exist and writes -1 into the caller's array, so no stale handle stays
// behind. Entries that are already -1 are skipped, which lets it run after a partial allocation.
void FreeCells(const GRAPH_LOAD_JOB& job) {
  for (int i = 0; i < job.CellCount; ++i) {
    if (job.Handles[i] != -1) FreeHandle(job.Handles[i]);
    job.Handles[i] = -1;
  }
}

// New cell handles: the setup's wanted values when its table holds enough.
int AllocateCells(const GRAPH_LOAD_JOB& job) {
  const GRAPH_SETUP_PARAMS& setup = job.Params.Setup;
  // The table is used only when it covers every cell; a shorter one is ignored entirely, and -1 is
  // passed as the wanted value for each cell.
  const bool fromTable = setup.HandleTable && setup.HandleTableCount >= job.CellCount;
  // The whole array is cleared before the first allocation. Without this, a failure at cell 3
  // would leave the caller's old values in the later entries, and FreeCells would free handles
  // that are not this load's.
  for (int i = 0; i < job.CellCount; ++i) job.Handles[i] = -1;
  for (int i = 0; i < job.CellCount; ++i) {
    job.Handles[i] = AllocateHandle(GRAPH_HANDLE_TYPE, 0, fromTable ? setup.HandleTable[i] : -1);
    if (job.Handles[i] == -1) return -1;
  }
  return 0;
}

// Derives every cell from the base graph, which must already hold the picture. A failure part way
// leaves the earlier cells derived; RunDivGraphLoadJob then frees them all.
int CutCells(const GRAPH_LOAD_JOB& job, const BASEIMAGE* image) {
  const DivStep step = StepOf(job);
  for (int i = 0; i < job.CellCount; ++i) {
    const int column = PictureColumn(job, i), row = i / job.Columns;
    const int x = step.X * column, y = step.Y * row;
    // A full step has to fit, not just the cell: four columns with a step of 40 and a cell of 32
    // need a picture 160 wide, although the last cell ends at 152. Only rows that really hold a
    // cell are tested.
    if (x + step.X > image->width || (row + 1) * step.Y > image->height) {
      WriteLogFmtW(
          u"グラフィックの分割に失敗しました。分割後の総サイズが分割元の画像よりも大きい指定になってしまっています。 "
          u"in CreateDivGraphFromGraphImage\n");
      return -1;
    }
    if (DeriveGraphChecked(job.Handles[i], job.FloatPosition, x, float(column) * step.XF, y, float(row) * step.YF,
                           job.CellWidth, job.CellWidthF, job.CellHeight, job.CellHeightF, job.BaseHandle,
                           nullptr) != 0) {
      WriteLogFmtW(u"グラフィックの分割に失敗しました in CreateDivGraphFromGraphImage\n");
      return -1;
    }
  }
  return 0;
}

// Decodes, fills the cells and records the reload information, for new loads and reloads alike.
// Once decoding has succeeded, every path reaches the release of the decoded images.
int LoadDivGraphCore(GRAPH_LOAD_JOB* job) {
  const WCHAR* name = job->Path ? job->Path : u"";
  GRAPH_DECODED_IMAGES decoded;
  if (DecodeGraphLoadSource(*job, &decoded) != 0) {
    WriteLogFmtW(u"画像ファイル %s のロードに失敗しました", name);
    return -1;
  }
  int result = CreateDivGraphFromGraphImage(job, &decoded.Image, DecodedAlpha(decoded));
  if (result != 0) {
    WriteLogFmtW(u"画像ファイル %s の分割読み込みに失敗しました", name);
  } else {
    // The source is stored once, on the first cell, and the other cells share that record. A
    // failure here fails the whole load, even though the pixels are already in place.
    result = StoreGraphLoadReloadInfo(*job, job->Handles[0]);
    for (int i = 1; i < job->CellCount && result == 0; ++i)
      result = ShareGraphReloadInfo(job->Handles[i], job->Handles[0], nullptr);
  }
  FreeDecodedGraphImages(*job, &decoded);
  return result;
}

// Runs before anything is decoded, so one invalid or still loading handle refuses the reload while
// all cells keep their old pixels.
bool CellsReady(const GRAPH_LOAD_JOB& job) {
  for (int i = 0; i < job.CellCount; ++i)
    if (!GetGraphRecord(job.Handles[i], 1) || IsHandleASyncLoading(job.Handles[i])) return false;
  return true;
}

}  // namespace

int TransferImageToDividedGraphs(const GRAPH_LOAD_JOB& job, const BASEIMAGE* image, const BASEIMAGE* alphaImage) {
  const DivStep step = StepOf(job);
  const GRAPH_HANDLE_RECORD* first = GetGraphRecord(job.Handles[0], 1);
  if (!first) return -1;
  // Stays true only if every cell uses the first cell's image source, as cells cut from one base
  // graph do.
  bool shared = true;
  for (int i = 0; i < job.CellCount; ++i) {
    GRAPH_HANDLE_RECORD* cell = GetGraphRecord(job.Handles[i], 1);
    if (!cell) return -1;
    const int column = PictureColumn(job, i), row = i / job.Columns;
    // The positions are renewed on every reload, since the step or the mirroring may differ from
    // the first load. The per-cell transfer below reads them back.
    cell->PictureX = step.X * column, cell->PictureY = step.Y * row;
    cell->PictureXF = float(column) * step.XF, cell->PictureYF = float(row) * step.YF;
    shared = shared && cell->Source == first->Source;
  }
  // With one common source, a single transfer of the whole picture through the first cell
  // refreshes all cells at once.
  if (shared) {
    const RECT whole{0, 0, image->width, image->height};
    return BltBaseImageToGraphImage(&whole, 0, 0, job.Handles[0], image, alphaImage, 0, 0, 1, nullptr);
  }
  for (int i = 0; i < job.CellCount; ++i) {
    const GRAPH_HANDLE_RECORD* cell = GetGraphRecord(job.Handles[i], 1);
    // The size comes from the cell's own record, not from the job. A 32 by 32 cell at column 1,
    // row 1 with steps of 32 takes the rectangle 32, 32, 64, 64.
    const RECT part{cell->PictureX, cell->PictureY, cell->PictureX + cell->Width, cell->PictureY + cell->Height};
    if (BltBaseImageToGraphImage(&part, 0, 0, job.Handles[i], image, alphaImage, 0, 0, 0, nullptr) != 0) return -1;
  }
  return 0;
}

int CreateDivGraphFromGraphImage(GRAPH_LOAD_JOB* job, const BASEIMAGE* image, const BASEIMAGE* alphaImage) {
  // Columns is a divisor later on, so 0 must stop here. Fewer cells than grid places are fine: 10
  // cells in a 4 by 3 grid leave the last two places unused.
  if (!image || job->Columns <= 0 || job->Rows <= 0 || job->CellCount > job->Columns * job->Rows) return -1;
  if (job->Reload) {
    const DivStep step = StepOf(*job);
    // A reload needs room for the full grid, including rows without a cell, and is refused before
    // any cell changes.
    if (image->width < step.X * job->Columns || image->height < step.Y * job->Rows) return -1;
    if (alphaImage && (alphaImage->width != image->width || alphaImage->height != image->height)) return -1;
    return TransferImageToDividedGraphs(*job, image, alphaImage);
  }
  // The base graph receives the whole picture first, because the cells are derived from it.
  if (CreateGraphImageFromBaseImage(job->Params.Setup, job->BaseHandle, 0, image, alphaImage, nullptr) != 0) return -1;
  return CutCells(*job, image);
}

int RunDivGraphLoadJob(GRAPH_LOAD_JOB* job) {
  // These refusals leave the handle array untouched, whereas a later failure of a new load sets
  // every entry to -1.
  if (!job || !g_GraphicsSystem.Started || !job->Handles || job->CellCount <= 0) return -1;
  WaitWhileWindowInactive();
  // A reload allocates nothing and frees no handle on failure: the cells belong to the caller and
  // stay valid.
  if (job->Reload) return CellsReady(*job) && LoadDivGraphCore(job) == 0 ? 0 : -1;
  // The base handle is requested only after all cells exist, so on either failure there are only
  // cells to give back.
  if (AllocateCells(*job) != 0 || (job->BaseHandle = AllocateHandle(GRAPH_HANDLE_TYPE, 0, -1)) == -1) {
    FreeCells(*job);
    return -1;
  }
  // Loads run here at once: no loader thread takes jobs in this build.
  const int result = LoadDivGraphCore(job);
  // The cells keep the shared image source alive without the base graph.
  FreeHandle(job->BaseHandle);
  job->BaseHandle = -1;
  if (result != 0) FreeCells(*job);
  return result == 0 ? 0 : -1;
}

// ---- the public divisions
namespace {

// Fills in the grid but leaves the job's step fields alone. It has to follow InitGraphLoadJob, and
// for memory loads also the copy of the parameters.
void SetDivision(GRAPH_LOAD_JOB* job, int count, int columns, int rows, int floatFlag, int cellWidth, float cellWidthF,
                 int cellHeight, float cellHeightF, int* handles) {
  job->CellCount = count, job->Columns = columns, job->Rows = rows;
  job->FloatPosition = floatFlag;
  job->CellWidth = cellWidth, job->CellWidthF = cellWidthF;
  job->CellHeight = cellHeight, job->CellHeightF = cellHeightF;
  job->Handles = handles;
}

int RunFileDivision(const WCHAR* path, int reload, const DIV_GRAPH_LAYOUT& layout, int* handles, int mirror) {
  if (!path) return -1;
  GRAPH_LOAD_JOB job;
  InitGraphLoadJob(&job);
  job.Path = path;
  job.Reload = reload;
  job.Mirror = mirror;
  SetDivision(&job, layout.Count, layout.Columns, layout.Rows, 0, layout.CellWidth, float(layout.CellWidth),
              layout.CellHeight, float(layout.CellHeight), handles);
  return RunDivGraphLoadJob(&job);
}

}  // namespace

int LoadDivGraphFromFileW(const WCHAR* path, const DIV_GRAPH_LAYOUT& layout, int* handles, int mirror) {
  return RunFileDivision(path, 0, layout, handles, mirror);
}

int ReloadDivGraphFromFileW(const WCHAR* path, const DIV_GRAPH_LAYOUT& layout, const int* handles, int mirror) {
  // A reload only reads the handle array.
  return RunFileDivision(path, 1, layout, const_cast<int*>(handles), mirror);
}

int LoadDivGraphFromMemoryImage(const GRAPH_LOAD_PARAMS* params, int reload, const void* data, int size, int count,
                                int columns, int rows, int floatFlag, int cellWidth, float cellWidthF, int cellHeight,
                                float cellHeightF, int* handles, int textureFlag, int mirror, const void* alphaData,
                                int alphaSize, int, void*) {
  if (!data || size <= 0) return -1;
  GRAPH_LOAD_JOB job;
  InitGraphLoadJob(&job);
  // Without params the job keeps the values InitGraphLoadJob gave it.
  if (params) job.Params = *params;
  job.Reload = reload;
  job.FileImage = data, job.FileImageSize = size;
  job.AlphaFileImage = alphaData, job.AlphaFileImageSize = alphaSize;
  job.TextureFlag = textureFlag, job.Mirror = mirror;
  SetDivision(&job, count, columns, rows, floatFlag, cellWidth, cellWidthF, cellHeight, cellHeightF, handles);
  return RunDivGraphLoadJob(&job);
}

int CreateDivGraphFromMemoryImage(const void* data, int size, int count, int columns, int rows, int cellWidth,
                                  int cellHeight, int* handles, int textureFlag, int mirror, const void* alphaData,
                                  int alphaSize) {
  return LoadDivGraphFromMemoryImage(nullptr, 0, data, size, count, columns, rows, 0, cellWidth, float(cellWidth),
                                     cellHeight, float(cellHeight), handles, textureFlag, mirror, alphaData, alphaSize,
                                     0, nullptr);
}

}  // namespace ViRer
