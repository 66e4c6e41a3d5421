// What every filter pixel shader shares: the pass source at slot 0 and the
// filter constants (pixel slot 3), read as float4 registers c0, c1, ...
layout(binding = 0) uniform sampler2D Source;
layout(std140, binding = 17) uniform FilterConstants { vec4 c[80]; };
layout(location = 0) in vec2 vTexCoord0;
layout(location = 0) out vec4 outColor;

vec3 Unpremultiplied(vec4 color) { return color.a > 0.0 ? color.rgb / color.a : vec3(0.0); }
