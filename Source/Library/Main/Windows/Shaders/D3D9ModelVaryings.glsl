// What the Direct3D 9 model vertex shaders hand to their pixel shaders: the
// fixed pipeline's lit colours, the unlit vertex colours, and the colours and
// gradation coordinates of the processor toon lighting.
#ifdef PIXEL_STAGE
#define VARYING in
#else
#define VARYING out
#endif
layout(location = 0) VARYING vec4 vColor0;  // lit diffuse
layout(location = 1) VARYING vec4 vColor1;  // lit specular
layout(location = 2) VARYING vec2 vTexCoord0;
layout(location = 3) VARYING vec2 vTexCoord1;
layout(location = 4) VARYING vec4 vUnlit0;  // the vertex's own colours
layout(location = 5) VARYING vec4 vUnlit1;
layout(location = 6) VARYING vec4 vToon1Diffuse;
layout(location = 7) VARYING vec4 vToon1Specular;
layout(location = 8) VARYING vec4 vToon2Diffuse;
layout(location = 9) VARYING vec4 vToon2Specular;
// x: type 2 intensity, y: type 1 gradation, z: type 1 specular gradation
layout(location = 10) VARYING vec4 vToonCoord;
layout(location = 11) VARYING vec2 vSphereCoord;
layout(location = 12) VARYING float vFog;  // 1 no fog, 0 all fog colour
#undef VARYING
