// 2D pixel shaders with texture: VARIANT = blend * 56 + kind * 8 +
// ignore colour * 4 + ignore texture alpha * 2 + alpha test.  Blend 0 has
// no blend texture; 1 to 3 are the blend-texture modes 0 to 2 (cross-fade by
// the blend texture's alpha, its alpha as the picture's alpha, and its
// alpha as a mask).
#include "PixelCommon.glsl"

layout(binding = 0) uniform sampler2D ImageTexture;
layout(binding = 1) uniform sampler2D BlendTexture;
layout(location = 0) in vec4 vColor0;
layout(location = 1) in vec4 vColor1;
layout(location = 2) in vec2 vTexCoord0;
layout(location = 3) in vec2 vTexCoord1;
layout(location = 0) out vec4 outColor;

const int BLEND = VARIANT / 56;
const int KIND = (VARIANT / 8) % 7;
const int IGNORE_COLOR = (VARIANT / 4) % 2;
const int IGNORE_ALPHA = (VARIANT / 2) % 2;
const int ALPHA_TEST = VARIANT % 2;

void main() {
  vec4 texel = texture(ImageTexture, BLEND == 0 ? vTexCoord0 : vTexCoord1);
  if (IGNORE_COLOR != 0) texel.rgb = vec3(1.0);
  if (IGNORE_ALPHA != 0) texel.a = 1.0;
  if (BLEND != 0) {
    float blend = texture(BlendTexture, vTexCoord0).a;
    if (BLEND == 1) texel.a *= clamp((blend - 1.0 + FactorColor.a * 2.0), 0.0, 1.0);
    else if (BLEND == 2) texel.a *= blend;
    else texel.a *= 1.0 - blend;
  }
  outColor = FinishColor(texel * vColor0 * vec4(FactorColor.rgb, BLEND == 1 ? 1.0 : FactorColor.a), KIND, ALPHA_TEST);
}
