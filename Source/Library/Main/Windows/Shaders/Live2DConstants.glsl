// The constants of the Live2D drawing.
layout(std140, binding = 0) uniform Live2DConstants {
  mat4 uProjection;
  mat4 uClipMatrix;
  vec4 uBaseColor;
  vec4 uChannelFlag;  // the mask's colour channel
};
