// 2D pixel shaders with texture: VARIANT = blend * 56 + kind * 8 +
// ignore colour * 4 + ignore texture alpha * 2 + alpha test.  Blend 0 has
// no blend texture; 1 to 3 are the blend-texture modes 0 to 2: a cross-fade
// towards the blend graph by the ratio in the factor's alpha; a border wipe
// whose alpha is the blend graph's alpha moved by the factor's alpha and
// scaled by its blue; the blend graph's alpha as a mask.  The factor colour
// is read only by the blend modes.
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
  if (BLEND == 1) {
    texel = mix(texel, texture(BlendTexture, vTexCoord0), FactorColor.a);
  } else if (BLEND == 2) {
    float blend = clamp(texture(BlendTexture, vTexCoord0).a + FactorColor.a, 0.0, 1.0);
    texel.a *= clamp(blend * FactorColor.b, 0.0, 1.0);
  } else if (BLEND == 3) {
    texel.a *= texture(BlendTexture, vTexCoord0).a;
  }
  outColor = FinishColor(texel * vColor0, KIND, ALPHA_TEST);
}
