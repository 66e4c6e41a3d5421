// What the standard 3D vertex shaders hand to their pixel shaders.
#ifdef PIXEL_STAGE
#define VARYING in
#else
#define VARYING out
#endif
layout(location = 0) VARYING vec4 vColor0;   // lit: ambient sum and alpha, or the material diffuse
layout(location = 1) VARYING vec4 vColor1;   // material specular
layout(location = 2) VARYING vec2 vTexCoord0;
layout(location = 3) VARYING vec2 vTexCoord1;
layout(location = 4) VARYING vec4 vViewPosition;  // w: fog factor
layout(location = 5) VARYING vec4 vViewNormal;    // w: depth in the target
layout(location = 6) VARYING vec3 vLightDiffuse[3];
layout(location = 9) VARYING vec3 vLightSpecular[3];
layout(location = 12) VARYING vec4 vShadowPosition[3];
#undef VARYING
