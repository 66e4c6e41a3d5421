// Level: each channel through the input range (c0.x .. c1.x), the gamma
// curve of the 256 x 1 graph at slot 1 and the output range (c0.z ..
// c0.w).  An empty input range steps at its bound.
#include "Filter.glsl"

int Curve(int k) { return SecondBytes(ivec2(clamp(k, 0, 255), 0)).r; }

int Level(int v, int lo, int range, int alo, int arange) {
  int value;
  if (range == 0) {
    value = Curve(v > lo ? 255 : 0);
  } else {
    int k = ((v - lo) << 8) / range;
    value = Curve(k < 0 ? 0 : k > 255 ? 255 : k);
  }
  return (value * arange + (alo << 8)) >> 8;
}

void main() {
  ivec4 p = ReadColor(SourceBytes(SourcePixel()));
  int lo = int(c[0].x * 255.0), range = int(c[1].x * 255.0) - lo;
  int alo = int(c[0].z * 255.0), arange = int(c[0].w * 255.0) - alo;
  ivec3 v = ivec3(Level(p.r, lo, range, alo, arange), Level(p.g, lo, range, alo, arange),
                  Level(p.b, lo, range, alo, arange));
  WriteBytes(StoreColor(ivec4(v, p.a)));
}
