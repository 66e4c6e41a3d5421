// The pixel shaders' shared steps: alpha test and the blend kinds' colour.
#include "Common.glsl"

bool AlphaTestPasses(float alpha) {
  switch (AlphaTestFunc) {
    case 1: return false;
    case 2: return alpha < AlphaTestRef;
    case 3: return alpha == AlphaTestRef;
    case 4: return alpha <= AlphaTestRef;
    case 5: return alpha > AlphaTestRef;
    case 6: return alpha != AlphaTestRef;
    case 7: return alpha >= AlphaTestRef;
    default: return true;
  }
}

// The shader kinds of the blend modes: 1 multiplies (transparent pixels
// become white), 2 inverts the source colour, 4 to 6 take premultiplied
// colour.  Variants without the alpha-test bit still keep only alpha above
// the reference (the default compare; a reference of -1 keeps every pixel);
// the others compare by the chosen function.
vec4 FinishColor(vec4 color, int kind, int alphaTest) {
  color.rgb = clamp(color.rgb + AddColor.rgb, 0.0, 1.0);
  if (kind == 2) color.rgb = vec3(1.0) - color.rgb;
  if (MulAlphaColor != 0.0 || kind >= 4) color.rgb *= color.a;
  if (kind == 1) color.rgb = mix(vec3(1.0), color.rgb, color.a);
  if (alphaTest != 0 ? !AlphaTestPasses(color.a) : !(color.a > AlphaTestRef)) discard;
  return color;
}
