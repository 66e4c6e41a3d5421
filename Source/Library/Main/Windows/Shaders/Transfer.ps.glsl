// The simple-transfer pixel shader: the source texel as it is.
layout(binding = 0) uniform sampler2D Source;
layout(location = 0) in vec2 vTexCoord0;
layout(location = 0) out vec4 outColor;

void main() { outColor = texture(Source, vTexCoord0); }
