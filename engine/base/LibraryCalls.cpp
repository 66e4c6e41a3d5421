/*
 * Binds the slots of LibraryCallTable to the media library's functions and a few Windows calls.
 * One constant table holds the bindings, and LibraryCalls starts as a writable copy of it, through
 * which callers reach the library. Slots whose signature matches take the function's address
 * directly; the others use captureless lambdas that fix extra arguments, convert types or reshape
 * the result. LibraryFunctions hands out the constant table, so entries replaced in LibraryCalls
 * can be put back from it.
 */
#include "engine/base/LibraryCalls.h"

#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrFont.h"
#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrGraphics_SoftImage.h"
#include "Source/Library/Main/VrGraphFilter.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrMask.h"
#include "Source/Library/Main/VrSound.h"
#include "Source/Library/Main/Windows/VrInputWin.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "platform/user/User.h"

namespace {

// Designated initialisers must stand in the order in which the struct declares its fields, so a
// new slot goes at the same place in both. A slot left out here still compiles but holds a null
// pointer, and calling it would crash. Function pointers carry no default arguments, which is why
// a library function with more parameters than its slot needs a lambda to supply the rest.
constexpr LibraryCallTable kLibraryFunctions = {
    .SetDrawBrightnessRGB = &ViRer::SetDrawBrightnessRGB,
    .SetDrawBlending = &ViRer::SetDrawBlending,
    .SetDrawTarget = &ViRer::SetDrawTarget,
    .GetDrawTargetHandle = &ViRer::GetDrawTargetHandle,
    .SetDrawSamplingMode = &ViRer::SetDrawSamplingMode,
    .GetDrawAreaRect = &ViRer::GetDrawAreaRect,
    .SetDrawArea = &ViRer::ApplyDrawArea,
    .ClearDrawTargetTransparent = &ViRer::ClearDrawTargetTransparent,
    .MakeScreenColor = &ViRer::MakeScreenColor,

    .CreateRenderTargetGraph = &ViRer::CreateRenderTargetGraph,
    .CreateBlankImageGraph = &ViRer::CreateBlankImageGraph,
    .LoadGraphFromFile = &ViRer::LoadGraphFromFile,
    .ReloadGraphFromFile = &ViRer::ReloadGraphFromFile,
    .CreateGraphFromMemoryImage =
        [](const void* data, int size) { return ViRer::CreateGraphFromMemoryImage(data, size, nullptr, 0, 1, 0); },
    .CreateSubGraphFromGraph = &ViRer::CreateSubGraphFromGraph,
    .LoadBlendImageGraph = &ViRer::LoadBlendImageGraph,
    .GetGraphHandleSize = &ViRer::GetGraphHandleSize,
    .GetGraphHandleCount = &ViRer::GetGraphHandleCount,
    .ReleaseGraphHandle = &ViRer::ReleaseGraphHandle,
    .CopyDrawTargetToGraph = &ViRer::CopyDrawTargetToGraph,
    .LayerCacheUsable = &ViRer::CanComposeThroughAlphaTarget,
    // Each filter reads only the values it takes.
    .ApplyGraphFilter = [](int graph, int id, int a, int b, int c, int d, int e) {
      // Callers fill all five values whatever the filter. For the blur, which takes a width and a
      // strength, c, d and e are only fillers.
      return ViRer::ApplyGraphFilter(graph, id, a, b, c, d, e);
    },

    .CreateXRGB8SoftImage = &ViRer::CreateXRGB8SoftImage,
    .DeleteSoftImageHandle = &ViRer::DeleteSoftImageHandle,
    .CaptureDrawTargetToSoftImage = &ViRer::CaptureDrawTargetToSoftImage,
    .CreateGraphFromKeptSoftImage = &ViRer::CreateGraphFromKeptSoftImageHandle,

    .DrawGraphAt = &ViRer::DrawGraphAt,
    .DrawGraphPart = &ViRer::DrawGraphPart,
    .DrawGraphStretched = &ViRer::DrawGraphStretched,
    .DrawGraphStretchedF = &ViRer::DrawGraphStretchedF,
    .DrawGraphRotatedF = &ViRer::DrawGraphRotatedF,
    .DrawGraphRotated =
        [](float x, float y, double scaleX, double scaleY, double angle, int graph, int trans) {
          // The casts cut the position toward zero, so 10.9 is drawn at 10 and -0.5 at 0;
          // fractions of a pixel are lost. The two zeros after the position set the turning point
          // to the graph's own top left corner, so x and y say where that corner lands. The last
          // two zeros are fixed here and out of the caller's reach.
          return ViRer::DrawGraphRotatedAroundPoint(static_cast<int>(x), static_cast<int>(y), 0, 0, scaleX, scaleY,
                                                    angle, graph, trans, 0, 0);
        },
    .DrawGraphRotatedFastAroundPoint = &ViRer::DrawGraphRotatedFastAroundPoint,
    .DrawGraphToQuadF = &ViRer::DrawGraphToQuadF,
    .DrawGraphPartRotated = &ViRer::DrawGraphPartRotated,
    .DrawGraphWithBlendGraph = &ViRer::DrawGraphWithBlendGraph,

    .DrawRectangle = &ViRer::DrawRectangle,
    .DrawLineSegment = &ViRer::DrawLineSegment,
    .DrawEllipse = &ViRer::DrawEllipse,
    .DrawTriangle2D = &ViRer::DrawTriangle2D,

    .SetMaskLayerActive = &ViRer::SetMaskLayerActive,
    .CreateMaskLayer = &ViRer::CreateMaskLayer,
    .DeleteMaskLayer = &ViRer::DeleteMaskLayer,
    .FillMaskLayer = &ViRer::FillMaskLayer,
    .LoadMaskImage = &ViRer::LoadMaskImage,
    .DrawMaskImage = &ViRer::DrawMaskImage,
    .GetMaskImageSize = &ViRer::GetMaskImageSize,
    .DeleteAllMaskImages = &ViRer::DeleteAllMaskImages,
    .ReleaseMaskImage = &ViRer::ReleaseHandleOfAnyType,

    .PlayGraphMovie = &ViRer::PlayGraphMovie,
    .SetGraphMovieVolume = &ViRer::SetGraphMovieVolume,
    .SeekGraphMovie = &ViRer::SeekGraphMovie,
    .PauseGraphMovie = &ViRer::PauseGraphMovie,
    .SetGraphMoviePlaySpeed = &ViRer::SetGraphMoviePlaySpeed,
    .TellGraphMovie = &ViRer::TellGraphMovie,
    .GetGraphMovieState = &ViRer::GetGraphMovieState,
    .GetGraphMovieTotalFrames = &ViRer::GetGraphMovieTotalFrames,
    .GetGraphMovieFrameTime = [](int graph) -> int64_t { return ViRer::GetGraphMovieFrameTime(graph); },

    .OpenFileHandle = [](const char* path) { return ViRer::OpenFileHandle(path, 0); },
    .ReadFileHandle = &ViRer::ReadFileHandle,
    .GetFileSizeByName = [](const char* path) -> int64_t { return ViRer::GetFileSizeByName(path); },
    .CloseFileHandle = &ViRer::ReleaseHandleOfAnyType,

    .DrawString =
        [](int x, int y, const char* text, unsigned color, int handle, unsigned edgeColor) {
          // The slot leaves out the library's last argument, which is held at 0 here and in the
          // scaled and rotated draws below.
          return ViRer::DrawStringToFontHandle(x, y, text, color, handle, edgeColor, 0);
        },
    .DrawScaledString =
        [](float x, float y, double scaleX, double scaleY, const char* text, unsigned color, int handle,
           unsigned edgeColor) {
          // Unlike the plain and rotated draws, this one takes a float position and hands it on
          // without rounding.
          return ViRer::DrawScaledStringToFontHandle(x, y, scaleX, scaleY, text, color, handle, edgeColor, 0);
        },
    .DrawRotatedString =
        [](int x, int y, double scaleX, double scaleY, double angle, unsigned color, int handle, unsigned edgeColor,
           const char* text) {
          // The two 0.0 values between the scales and the angle put the turning point at the
          // text's origin. The text comes last, both in the slot and in the library call, whereas
          // the other two string draws take it before the colour.
          return ViRer::DrawRotatedStringToFontHandle(x, y, scaleX, scaleY, 0.0, 0.0, angle, color, handle, edgeColor,
                                                      0, text);
        },
    .StringWidth = [](const char* text, int length,
                      int handle) { return ViRer::GetStringWidthToFontHandle(text, length, handle, 0); },
    .FontUsable =
        [](int handle) {
          // Both answers must be nonzero, and they are folded into exactly 1 or 0. A valid handle
          // whose texture is not cached therefore counts as unusable.
          return ViRer::IsFontTextureCached(handle) != 0 && ViRer::IsValidFontHandle(handle) != 0 ? 1 : 0;
        },

    .LoadSoundHandleFromMemImage = &ViRer::LoadSoundHandleFromMemImage,
    .DuplicateSoundHandle = &ViRer::DuplicateSoundHandle,
    .DeleteSoundHandle = &ViRer::ReleaseHandleOfAnyType,
    .DeleteAllSoundHandles = [] { return ViRer::DeleteAllSoundHandles(0); },
    .SetSoundLoadFormatFlag = &ViRer::SetSoundLoadFormatFlag,
    .SetSoundLoadDataType = &ViRer::SetSoundLoadDataType,
    .PlaySoundHandle = [](int handle, int playType,
                          int topFlag) { return ViRer::PlaySoundHandle(handle, playType, topFlag); },
    .StopSoundHandle = [](int handle) { return ViRer::StopSoundHandle(handle); },
    .IsSoundHandlePlaying = &ViRer::IsSoundHandlePlaying,
    .SetSoundHandleVolume = &ViRer::SetSoundHandleVolume,
    .SetSoundHandleFrequency = &ViRer::SetSoundHandleFrequency,
    .GetSoundHandleFrequency = &ViRer::GetSoundHandleFrequency,
    .SetSoundHandlePlayTime = &ViRer::SetSoundHandlePlayTime,
    .SetSoundHandleLoopTime = &ViRer::SetSoundHandleLoopTime,
    .SetSoundHandleLoopSample = &ViRer::SetSoundHandleLoopSample,
    .SetSoundHandleLoopStartSample = &ViRer::SetSoundHandleLoopStartSample,
    .WaitMilliSeconds = &ViRer::WaitMilliSeconds,

    .SetMouseCursorVisible = &ViRer::SetMouseCursorVisible,
    .ClipCursor = [](const RECT* rect) -> BOOL { return ::ClipCursor(rect); },
    .ClientOrigin =
        [] {
          // The client area's top left corner is (0, 0) in client coordinates, and ClientToScreen
          // rewrites the point in place. A client area that begins 8 pixels right and 31 down on
          // the screen gives {8, 31}.
          POINT origin{0, 0};
          // The window is asked for at each call and not remembered, so the result follows the
          // current window and its present position.
          ClientToScreen(ViRer::GetLibraryMainWindow(), &origin);
          return origin;
        },
    .WindowScaleRate =
        [] {
          // Both rates start at 1.0, so the answer is an unscaled window if the library leaves
          // them unwritten.
          double x = 1.0, y = 1.0;
          ViRer::GetWindowScaleRate(&x, &y);
          // The slot returns a single number: the horizontal rate. The vertical one is fetched
          // only because the library call fills both.
          return x;
        },
};

}  // namespace

// With constinit the copy is made at compile time, so static initialisers in other source files
// can already call through the table before main. It is not const, so single entries can be
// replaced while the program runs.
constinit LibraryCallTable LibraryCalls = kLibraryFunctions;

// Returns a reference to the constant table, which later changes to LibraryCalls don't touch.
// Assigning the result to LibraryCalls restores all entries at once.
const LibraryCallTable& LibraryFunctions() { return kLibraryFunctions; }
