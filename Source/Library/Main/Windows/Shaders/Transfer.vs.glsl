// The simple transfer: positions already in clip space, two coordinate pairs.
layout(location = 0) in vec2 inPosition;
layout(location = 5) in vec2 inTexCoord0;
layout(location = 6) in vec2 inTexCoord1;
layout(location = 0) out vec2 vTexCoord0;
layout(location = 1) out vec2 vTexCoord1;

void main() {
  gl_Position = vec4(inPosition, 0.0, 1.0);
  vTexCoord0 = inTexCoord0;
  vTexCoord1 = inTexCoord1;
}
