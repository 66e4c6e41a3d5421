// The pixel stage of the Live2D drawing: the texture times the base colour;
// a clipping mask is drawn into one colour channel, a masked draw is scaled
// by that channel of the mask (or its inverse).
#include "Live2DConstants.glsl"

layout(binding = 0) uniform sampler2D uModelTexture;
layout(binding = 1) uniform sampler2D uMaskTexture;

layout(location = 0) in vec2 vTexCoord;
layout(location = 1) in vec4 vClipPosition;

layout(location = 0) out vec4 outColor;

void main() {
  vec4 color = texture(uModelTexture, vTexCoord) * uBaseColor;
#if SETUP_MASK
  outColor = uChannelFlag * color.a;
#else
#if !PREMULTIPLIED
  color.rgb *= color.a;
#endif
#if MASKED
  vec4 mask = texture(uMaskTexture, vClipPosition.xy / vClipPosition.w) * uChannelFlag;
  float coverage = mask.r + mask.g + mask.b + mask.a;
#if INVERTED
  coverage = 1.0 - coverage;
#endif
  color *= coverage;
#endif
  outColor = color;
#endif
}
