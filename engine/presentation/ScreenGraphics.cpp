/*
 * Binds the table of graphics and window calls to functions of the ViRer library when the
 * program's static data is set up. Most entries are the library's functions as they stand, so
 * calling through the table adds no step of its own. The captureless lambdas at the end adapt
 * calls whose results come back through pointers or that need the window handle.
 */
#include "engine/presentation/ScreenGraphics.h"

#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrGraphics_SoftImage.h"
#include "Source/Library/Main/Windows/VrInputWin.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "platform/user/User.h"

int ApplyGraphFilterLeastForm(int, int, int, int, int, int) { return -1; }

// Designated initialisers must keep the order in which ScreenGraphicsTable declares its fields,
// and a field left out would be a null pointer.
ScreenGraphicsTable ScreenGraphics = {
    .SetDrawBrightnessRGB = &ViRer::SetDrawBrightnessRGB,
    .SetDrawBlending = &ViRer::SetDrawBlending,
    .SetDrawTarget = &ViRer::SetDrawTarget,
    .DrawRectangle = &ViRer::DrawRectangle,
    .MakeScreenColor = &ViRer::MakeScreenColor,
    .DrawGraphAt = &ViRer::DrawGraphAt,
    .DrawGraphWithBlendGraph = &ViRer::DrawGraphWithBlendGraph,
    .CopyDrawTargetToGraph = &ViRer::CopyDrawTargetToGraph,
    .CreateRenderTargetGraph = &ViRer::CreateRenderTargetGraph,
    .CreateBlankImageGraph = &ViRer::CreateBlankImageGraph,
    .ReleaseGraphHandle = &ViRer::ReleaseGraphHandle,
    .LoadBlendImageGraph = &ViRer::LoadBlendImageGraph,
    .CreateXRGB8SoftImage = &ViRer::CreateXRGB8SoftImage,
    .DeleteSoftImageHandle = &ViRer::DeleteSoftImageHandle,
    .CaptureDrawTargetToSoftImage = &ViRer::CaptureDrawTargetToSoftImage,
    .CreateGraphFromSoftImageHandle = &ViRer::CreateGraphFromSoftImageHandle,
    .ApplyGraphFilter = &ApplyGraphFilterLeastForm,
    .SetMouseCursorVisible = &ViRer::SetMouseCursorVisible,
    .ClipCursor = [](const RECT* rect) -> BOOL { return ::ClipCursor(rect); },
    .ClientOrigin =
        [] {
          POINT origin{0, 0};
          ClientToScreen(ViRer::GetLibraryMainWindow(), &origin);
          return origin;
        },
    .WindowScaleRate =
        [] {
          // The library fills both rates, but the horizontal one alone is returned, so a caller
          // scales both axes by it.
          double x = 1.0, y = 1.0;
          ViRer::GetWindowScaleRate(&x, &y);
          return x;
        },
};
