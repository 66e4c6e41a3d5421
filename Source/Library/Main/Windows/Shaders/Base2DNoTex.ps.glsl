// 2D pixel shaders without texture: VARIANT = shader kind * 2 + alpha test.
// The vertex colour carries brightness and alpha; the factor colour belongs
// to the blend-graph draws.
#include "PixelCommon.glsl"

layout(location = 0) in vec4 vColor0;
layout(location = 0) out vec4 outColor;

void main() { outColor = FinishColor(vColor0, VARIANT / 2, VARIANT % 2); }
