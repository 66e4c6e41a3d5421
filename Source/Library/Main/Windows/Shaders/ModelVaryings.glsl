// What the model vertex shaders hand to their pixel shaders.  The lit sums
// are the per-vertex lighting's; per-pixel lighting forms them again.
#ifndef SHADOW
#define SHADOW 0
#endif
#ifdef PIXEL_STAGE
#define VARYING in
#else
#define VARYING out
#endif
layout(location = 0) VARYING vec4 vColor0;        // diffuse colour (vertex or material), alpha
layout(location = 1) VARYING vec4 vColor1;        // specular colour
layout(location = 2) VARYING vec2 vTexCoord0;
layout(location = 3) VARYING vec2 vTexCoord1;
layout(location = 4) VARYING vec4 vViewPosition;  // w: fog factor
layout(location = 5) VARYING vec4 vViewNormal;    // w: depth in the target
layout(location = 6) VARYING vec4 vAmbient;       // ambient and emissive plus the lights' ambient; w: toon intensity
layout(location = 7) VARYING vec3 vDiffuseSum;    // the lights' diffuse, facing and attenuation applied
layout(location = 8) VARYING vec3 vSpecularSum;
layout(location = 9) VARYING vec3 vRawDiffuse;    // the lights' diffuse colours alone
layout(location = 10) VARYING vec3 vRawAmbient;   // the lights' ambient terms alone
#if BUMP == 1
layout(location = 11) VARYING vec3 vViewTangent;
layout(location = 12) VARYING vec3 vViewBinormal;
#endif
// With shadow maps in use: the light clip positions of the three maps and,
// per-vertex lighting, the shadowed terms of the first three lights apart.
#if SHADOW == 1
layout(location = 13) VARYING vec4 vShadowPosition[3];
#if SHADE == 3
layout(location = 16) VARYING vec4 vLightDiffuse[3];   // w: toon intensity
layout(location = 19) VARYING vec3 vLightSpecular[3];
#endif
#endif
#undef VARYING
