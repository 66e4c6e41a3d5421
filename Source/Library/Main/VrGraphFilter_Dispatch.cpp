// The platform operations of the graph filters: one switch on the device
// kind each, one line per back end.  Direct3D 9 has no SSAO or float colour
// scale: both draw nothing and answer 0.
#include "Source/Library/Main/VrGraphFilter_Internal.h"
#include "Source/Library/Main/VrGraphics_DispatchKind.h"

namespace ViRer {

// Routes each step of a filter run to the Direct3D 11 or Direct3D 9 body that matches the current
// device. A run calls BeginPasses once, then PassTargets and one operation for each pass, then
// EndPasses and Finish. The device kind is read anew on every call, so it must not change between
// the first and the last of them. For other devices the pass setup still gives a usable plan,
// while the operations do nothing and return 0. The observer callbacks start out null.
FILTER_PASS_OBSERVERS g_FilterPassObservers = {};

// Must run before the pass loop, because it sets the PassCount that the loop reads from a job
// cleared to zero. The choice follows the device kind alone, not FilterShadersUsable.
int Filter_Dispatch_BeginPasses(GRAPH_FILTER_JOB* job, const GRAPH_FILTER_PARAMS* params) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Filter_D3D11_BeginPasses(job, params);
    case GRAPHICS_DEVICE_D3D9: return Filter_D3D9_BeginPasses(job, params);
    default:
      // One pass is enough here, as the driver's loop then calls the filter operation exactly
      // once.
      job->PassCount = 1;
      // A work image is requested when the output does not land at the source's own coordinates: a
      // rectangle at (10, 10) written to (0, 0) gives 1, one written to (10, 10) gives 0. Only
      // positions are compared, not the graphs.
      job->UseWorkImage = job->SrcX1 != job->DestX || job->SrcY1 != job->DestY ? 1 : 0;
      return 0;
  }
}

// Called at the start of each pass, while the job still holds the caller's graphs. Both pointers
// are in and out values of the driver's loop, and a negative result ends the loop.
int Filter_Dispatch_PassTargets(GRAPH_FILTER_JOB* job, int* source, int* destination) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Filter_D3D11_PassTargets(job, source, destination);
    case GRAPHICS_DEVICE_D3D9: return Filter_D3D9_PassTargets(job, source, destination);
    // The source is left alone because the driver has already put the caller's source graph there,
    // and the only pass reads it.
    default: *destination = job->DestHandle; return 0;
  }
}

// Only Direct3D 9 has closing work, so Direct3D 11 answers 0 without a body of its own.
int Filter_Dispatch_EndPasses() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return 0;
    case GRAPHICS_DEVICE_D3D9: return Filter_D3D9_EndPasses();
    default: return 0;
  }
}

// Runs after EndPasses, even when the loop stopped early. lastDestination says where the last pass
// wrote and lastResult whether its operation succeeded, so a back end can decide if a final copy
// is due.
int Filter_Dispatch_Finish(GRAPH_FILTER_JOB* job, int lastDestination, int lastResult) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Filter_D3D11_Finish(job, lastDestination, lastResult);
    case GRAPHICS_DEVICE_D3D9: return Filter_D3D9_Finish(job, lastDestination, lastResult);
    default: return 0;
  }
}

// As in the operations below, an unlisted device kind answers 0, which callers read as success and
// not as a refusal.
int Filter_Dispatch_Mono(GRAPH_FILTER_JOB* job, float cb, float cr) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Filter_D3D11_Mono(job, cb, cr);
    case GRAPHICS_DEVICE_D3D9: return Filter_D3D9_Mono(job, cb, cr);
    default: return 0;
  }
}

int Filter_Dispatch_Gauss(GRAPH_FILTER_JOB* job, int pixelWidth, float strength, const float* weights) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Filter_D3D11_Gauss(job, pixelWidth, strength, weights);
    case GRAPHICS_DEVICE_D3D9: return Filter_D3D9_Gauss(job, pixelWidth, strength, weights);
    default: return 0;
  }
}

// The divisor is the job's own ScaleDivisor, which the driver limits to 2, 4 or 8, or 1 for other
// filters.
int Filter_Dispatch_DownScale(GRAPH_FILTER_JOB* job, int divisor) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Filter_D3D11_DownScale(job, divisor);
    case GRAPHICS_DEVICE_D3D9: return Filter_D3D9_DownScale(job, divisor);
    default: return 0;
  }
}

// fillColor has meaning only when fill is non-zero; the decoder leaves four zeros in it otherwise.
int Filter_Dispatch_BrightClip(GRAPH_FILTER_JOB* job, int compare, float clip, int fill, const float* fillColor,
                               int premultiplied) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Filter_D3D11_BrightClip(job, compare, clip, fill, fillColor, premultiplied);
    case GRAPHICS_DEVICE_D3D9: return Filter_D3D9_BrightClip(job, compare, clip, fill, fillColor, premultiplied);
    default: return 0;
  }
}

int Filter_Dispatch_BrightnessScale(GRAPH_FILTER_JOB* job, int lower, int upper, int premultiplied) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Filter_D3D11_BrightnessScale(job, lower, upper, premultiplied);
    case GRAPHICS_DEVICE_D3D9: return Filter_D3D9_BrightnessScale(job, lower, upper, premultiplied);
    default: return 0;
  }
}

// The driver derives premultiplied from the filter id: 23 gives 1 and 5 gives 0, so one operation
// serves both.
int Filter_Dispatch_Hsb(GRAPH_FILTER_JOB* job, int hueType, float hue, float saturation, float brightness,
                        int premultiplied) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Filter_D3D11_Hsb(job, hueType, hue, saturation, brightness, premultiplied);
    case GRAPHICS_DEVICE_D3D9: return Filter_D3D9_Hsb(job, hueType, hue, saturation, brightness, premultiplied);
    default: return 0;
  }
}

int Filter_Dispatch_Invert(GRAPH_FILTER_JOB* job, int premultiplied) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Filter_D3D11_Invert(job, premultiplied);
    case GRAPHICS_DEVICE_D3D9: return Filter_D3D9_Invert(job, premultiplied);
    default: return 0;
  }
}

int Filter_Dispatch_Level(GRAPH_FILTER_JOB* job, float minimum, float maximum, float gamma, float outMinimum,
                          float outMaximum, int premultiplied) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11:
      return Filter_D3D11_Level(job, minimum, maximum, gamma, outMinimum, outMaximum, premultiplied);
    case GRAPHICS_DEVICE_D3D9:
      return Filter_D3D9_Level(job, minimum, maximum, gamma, outMinimum, outMaximum, premultiplied);
    default: return 0;
  }
}

int Filter_Dispatch_TwoColor(GRAPH_FILTER_JOB* job, float threshold, const float* dark, const float* bright,
                             int premultiplied) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Filter_D3D11_TwoColor(job, threshold, dark, bright, premultiplied);
    case GRAPHICS_DEVICE_D3D9: return Filter_D3D9_TwoColor(job, threshold, dark, bright, premultiplied);
    default: return 0;
  }
}

int Filter_Dispatch_GradientMap(GRAPH_FILTER_JOB* job, int mapGraph, int reverse, int premultiplied) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Filter_D3D11_GradientMap(job, mapGraph, reverse, premultiplied);
    case GRAPHICS_DEVICE_D3D9: return Filter_D3D9_GradientMap(job, mapGraph, reverse, premultiplied);
    default: return 0;
  }
}

int Filter_Dispatch_Replacement(GRAPH_FILTER_JOB* job, DWORD target, DWORD replacement, int premultiplied) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Filter_D3D11_Replacement(job, target, replacement, premultiplied);
    case GRAPHICS_DEVICE_D3D9: return Filter_D3D9_Replacement(job, target, replacement, premultiplied);
    default: return 0;
  }
}

int Filter_Dispatch_PremultiplyAlpha(GRAPH_FILTER_JOB* job) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Filter_D3D11_PremultiplyAlpha(job);
    case GRAPHICS_DEVICE_D3D9: return Filter_D3D9_PremultiplyAlpha(job);
    default: return 0;
  }
}

int Filter_Dispatch_InterpolateAlpha(GRAPH_FILTER_JOB* job) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Filter_D3D11_InterpolateAlpha(job);
    case GRAPHICS_DEVICE_D3D9: return Filter_D3D9_InterpolateAlpha(job);
    default: return 0;
  }
}

// The decoder sets uvGraph to -1 for ids 13 and 15, which have no second graph. The video range
// setting is not a parameter here but travels in the job.
int Filter_Dispatch_YuvToRgb(GRAPH_FILTER_JOB* job, int uvGraph) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Filter_D3D11_YuvToRgb(job, uvGraph);
    case GRAPHICS_DEVICE_D3D9: return Filter_D3D9_YuvToRgb(job, uvGraph);
    default: return 0;
  }
}

int Filter_Dispatch_Bicubic(GRAPH_FILTER_JOB* job, int width, int height) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Filter_D3D11_Bicubic(job, width, height);
    case GRAPHICS_DEVICE_D3D9: return Filter_D3D9_Bicubic(job, width, height);
    default: return 0;
  }
}

int Filter_Dispatch_Lanczos3(GRAPH_FILTER_JOB* job, int width, int height) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Filter_D3D11_Lanczos3(job, width, height);
    case GRAPHICS_DEVICE_D3D9: return Filter_D3D9_Lanczos3(job, width, height);
    default: return 0;
  }
}

int Filter_Dispatch_Ssao(GRAPH_FILTER_JOB* job, int depthGraph, const float* params, int color, float blend,
                         int colorGraph) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Filter_D3D11_Ssao(job, depthGraph, params, color, blend, colorGraph);
    // The result is the same 0 as for a pass that drew, so a caller cannot tell from it that the
    // effect was left out.
    case GRAPHICS_DEVICE_D3D9: return 0;
    default: return 0;
  }
}

int Filter_Dispatch_FloatColorScale(GRAPH_FILTER_JOB* job, const float* first, const float* second) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Filter_D3D11_FloatColorScale(job, first, second);
    // Kept as its own case although the default gives the same answer, which records that this
    // device kind is known and has no body for the operation.
    case GRAPHICS_DEVICE_D3D9: return 0;
    default: return 0;
  }
}

}  // namespace ViRer
