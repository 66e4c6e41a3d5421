// The dispatchers of image sources and of their graphs' views: each
// switches on the back end that made the source, not on the device kind of
// the moment, so that a memory image made while no device drew stays the
// software renderer's.
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_Soft.h"

namespace ViRer {

int Graphics_Dispatch_CreateImageSource(GRAPH_IMAGE_SOURCE* source, int async) {
  switch (source->BackEnd) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_CreateHardwareTexture(source, async);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_CreateHardwareTexture(source, async);
    default: return Graphics_Soft_CreateImageSource(source);
  }
}

int Graphics_Dispatch_ReleaseImageSource(GRAPH_IMAGE_SOURCE* source) {
  switch (source->BackEnd) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_ReleaseImageTextures(source);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_ReleaseImageTextures(source);
    default: return Graphics_Soft_ReleaseImageSource(source);
  }
}

// A device's graphs draw through their texture entries: they have no view.
int Graphics_Dispatch_BuildGraphView(GRAPH_HANDLE_RECORD* graph) {
  switch (graph->Source->BackEnd) {
    case GRAPHICS_DEVICE_D3D11: return 0;
    case GRAPHICS_DEVICE_D3D9: return 0;
    default: return Graphics_Soft_BuildGraphView(graph);
  }
}

int Graphics_Dispatch_ReleaseGraphView(GRAPH_HANDLE_RECORD* graph) {
  switch (graph->Source->BackEnd) {
    case GRAPHICS_DEVICE_D3D11: return 0;
    case GRAPHICS_DEVICE_D3D9: return 0;
    default: return Graphics_Soft_ReleaseGraphView(graph);
  }
}

}  // namespace ViRer
