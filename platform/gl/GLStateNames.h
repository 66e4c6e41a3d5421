// Direct3D's numbering of blend factors, blend operations, comparison
// functions and texture address modes, which Direct3D 9 and Direct3D 11
// share (1 upward), as GL names.
#pragma once

#include "platform/gl/GLRenderer.h"

// Factors 1 to 15 (12 and 13, the obsolete both-source factors, as zero);
// anything else is one.
inline GLenum GLState_BlendFactor(int factor) {
  static const GLenum kFactors[] = {GL_ZERO,
                                    GL_ONE,
                                    GL_SRC_COLOR,
                                    GL_ONE_MINUS_SRC_COLOR,
                                    GL_SRC_ALPHA,
                                    GL_ONE_MINUS_SRC_ALPHA,
                                    GL_DST_ALPHA,
                                    GL_ONE_MINUS_DST_ALPHA,
                                    GL_DST_COLOR,
                                    GL_ONE_MINUS_DST_COLOR,
                                    GL_SRC_ALPHA_SATURATE,
                                    GL_ZERO,
                                    GL_ZERO,
                                    GL_CONSTANT_COLOR,
                                    GL_ONE_MINUS_CONSTANT_COLOR};
  return factor >= 1 && factor <= 15 ? kFactors[factor - 1] : GL_ONE;
}

// Add, subtract, reverse subtract, minimum, maximum; anything else adds.
inline GLenum GLState_BlendOperation(int operation) {
  static const GLenum kOperations[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
  return operation >= 1 && operation <= 5 ? kOperations[operation - 1] : GL_FUNC_ADD;
}

// Never, less, equal, less or equal, greater, not equal, greater or equal,
// always (clamped into 1..8).
inline GLenum GLState_Comparison(int function) {
  return GLenum(GL_NEVER + (function < 1 ? 1 : function > 8 ? 8 : function) - 1);
}

// Wrap, mirror, clamp, border, mirror once (1 to 5); anything else wraps.
inline GLenum GLState_AddressMode(int mode) {
  static const GLenum kModes[] = {GL_REPEAT, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER,
                                  GL_MIRROR_CLAMP_TO_EDGE};
  return mode >= 1 && mode <= 5 ? kModes[mode - 1] : GL_REPEAT;
}
