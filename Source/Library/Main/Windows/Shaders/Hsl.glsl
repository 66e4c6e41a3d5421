// The integer hue-saturation-lightness model of the lightness filters.
struct HslPixel {
  int mx, mn, l, s, hue;
  ivec3 pure;  // R', G', B'
};

HslPixel Analyse(ivec3 rgb) {
  HslPixel p;
  p.mx = max(rgb.r, max(rgb.g, rgb.b));
  p.mn = min(rgb.r, min(rgb.g, rgb.b));
  p.l = (p.mx + p.mn) >> 1;
  p.s = 0;
  p.hue = 0;
  p.pure = ivec3(255, 0, 0);
  if (p.mx == p.mn) return p;
  int d = p.mx - p.mn;
  p.s = p.l <= 128 ? (d << 8) / (p.mn + p.mx) : (d << 8) / (512 - p.mn - p.mx);
  int hR = ((p.mx - rgb.r) << 8) / d, hG = ((p.mx - rgb.g) << 8) / d, hB = ((p.mx - rgb.b) << 8) / d;
  if (rgb.r == p.mx) {
    p.pure = hB > hG ? ivec3(255, hB - hG, 0) : ivec3(255, 0, hG - hB);
    p.hue = hB - hG;
  } else if (rgb.g == p.mx) {
    p.pure = hR > hB ? ivec3(0, 255, hR - hB) : ivec3(hB - hR, 255, 0);
    p.hue = hR - hB + 512;
  } else {
    p.pure = hG > hR ? ivec3(hG - hR, 0, 255) : ivec3(0, hR - hG, 255);
    p.hue = hG - hR + 1024;
  }
  if (p.hue < 0) p.hue += 1536;
  return p;
}

ivec3 PureOfHue(int h) {
  int g = h & 255;
  int sixth = clamp(h >> 8, 0, 5);
  if (sixth == 0) return ivec3(255, g, 0);
  if (sixth == 1) return ivec3(255 - g, 255, 0);
  if (sixth == 2) return ivec3(0, 255, g);
  if (sixth == 3) return ivec3(0, 255 - g, 255);
  if (sixth == 4) return ivec3(g, 0, 255);
  return ivec3(255, 0, 255 - g);
}

// Desaturated by s (0..256) and re-lit by l (0..255).
ivec3 Shade(ivec3 pure, int s, int l) {
  ivec3 x = pure + (((128 - pure) * (256 - s)) >> 8);
  return l <= 128 ? (2 * l * x) >> 8 : x + (((255 - x) * (l - 128) * 2) >> 8);
}
