// The vertex stage of the Live2D drawing: a model's 2D positions through the
// projection (or, while a clipping mask is drawn, through the mask's matrix),
// the texture coordinates turned top row first, and the position in the
// clipping mask for masked drawing.
#include "Live2DConstants.glsl"

layout(location = 0) in vec2 inPosition;
layout(location = 1) in vec2 inTexCoord;

layout(location = 0) out vec2 vTexCoord;
layout(location = 1) out vec4 vClipPosition;

void main() {
  vec4 position = vec4(inPosition, 0.0, 1.0);
  vClipPosition = uClipMatrix * position;
#if SETUP_MASK
  gl_Position = vClipPosition;
#else
  gl_Position = uProjection * position;
#endif
  vTexCoord = vec2(inTexCoord.x, 1.0 - inTexCoord.y);
}
