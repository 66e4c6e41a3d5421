// Float colour scale: the colour less c1, times c0.
#include "Filter.glsl"

void main() { outColor = (texture(Source, vTexCoord0) - c[1]) * c[0]; }
