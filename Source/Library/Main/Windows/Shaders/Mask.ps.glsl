// Mask shaders: the picture (unit 0) shows where the mask (unit 1) is set,
// or, with INVERT 1, where it is clear.
#ifndef INVERT
#define INVERT 0
#endif
layout(binding = 0) uniform sampler2D Picture;
layout(binding = 1) uniform sampler2D MaskTexture;
layout(location = 0) in vec2 vTexCoord0;
layout(location = 1) in vec2 vTexCoord1;
layout(location = 0) out vec4 outColor;

void main() {
  if ((texture(MaskTexture, vTexCoord1).r < 0.5) != (INVERT != 0)) discard;
  outColor = texture(Picture, vTexCoord0);
}
