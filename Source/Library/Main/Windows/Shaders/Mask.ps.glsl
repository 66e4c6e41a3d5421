// Mask shaders: the picture (unit 0) shows where the mask byte (unit 1, one
// channel) is 0, or, with INVERT 1, where it is not 0.
#ifndef INVERT
#define INVERT 0
#endif
// The mask channel (Direct3D 9's channel variants; otherwise the alpha, where
// Direct3D 9's mask image holds the layer, or r).
#ifndef CHANNEL
#ifdef D3D9
#define CHANNEL a
#else
#define CHANNEL r
#endif
#endif
layout(binding = 0) uniform sampler2D Picture;
layout(binding = 1) uniform sampler2D MaskTexture;
// Direct3D 9 draws it with the 2D vertices: texture coordinates after the
// two colours.
#ifdef D3D9
layout(location = 2) in vec2 vTexCoord0;
layout(location = 3) in vec2 vTexCoord1;
#else
layout(location = 0) in vec2 vTexCoord0;
layout(location = 1) in vec2 vTexCoord1;
#endif
layout(location = 0) out vec4 outColor;

void main() {
  // Half a step of the byte: 0 stays below it, 1 and above do not.
  bool masked = texture(MaskTexture, vTexCoord1).CHANNEL > 0.5 / 255.0;
  if (masked != (INVERT != 0)) discard;
  outColor = texture(Picture, vTexCoord0);
}
