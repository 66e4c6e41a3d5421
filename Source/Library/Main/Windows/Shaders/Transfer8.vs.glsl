// The transfer with eight coordinate pairs.
layout(location = 0) in vec2 inPosition;
layout(location = 5) in vec2 inTexCoord[8];
layout(location = 0) out vec2 vTexCoord[8];

void main() {
  gl_Position = vec4(inPosition, 0.0, 1.0);
  for (int i = 0; i < 8; ++i) vTexCoord[i] = inTexCoord[i];
}
