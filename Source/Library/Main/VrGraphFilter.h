// Graph filters: the filter ids, the three entry points that rewrite a graph
// (or a rectangle of it) with one image operation, and the table of the
// shader path's shader and graph handles that the back ends reset.
#pragma once

namespace ViRer {

enum GRAPH_FILTER_TYPE {
  FILTER_MONO = 0,
  FILTER_GAUSS = 1,
  FILTER_DOWN_SCALE = 2,
  FILTER_BRIGHT_CLIP = 3,
  FILTER_BRIGHTNESS_SCALE = 4,
  FILTER_HSB = 5,
  FILTER_INVERT = 6,
  FILTER_LEVEL = 7,
  FILTER_TWO_COLOR = 8,
  FILTER_GRADIENT_MAP = 9,
  FILTER_REPLACEMENT = 10,
  FILTER_PREMULTIPLIED_ALPHA = 11,
  FILTER_INTERPOLATED_ALPHA = 12,
  FILTER_Y2UV2_TO_RGB = 13,
  FILTER_Y2UV1_TO_RGB = 14,
  FILTER_Y2UV2_TO_RGB_RRA = 15,
  FILTER_Y2UV1_TO_RGB_RRA = 16,
  FILTER_BICUBIC = 17,
  FILTER_LANCZOS3 = 18,
  FILTER_SSAO = 19,
  FILTER_FLOAT_COLOR_SCALE = 20,
  FILTER_PMA_BRIGHT_CLIP = 21,
  FILTER_PMA_BRIGHTNESS_SCALE = 22,
  FILTER_PMA_HSB = 23,
  FILTER_PMA_INVERT = 24,
  FILTER_PMA_LEVEL = 25,
  FILTER_PMA_TWO_COLOR = 26,
  FILTER_PMA_GRADIENT_MAP = 27,
  FILTER_PMA_REPLACEMENT = 28,
  FILTER_TYPE_NUM = 29,
};

// The variable parameters follow the filter id; their count and types
// depend on it (ints, doubles for the SSAO and float colour scale values).
// 0 on success (also when the rectangle clips to nothing), -1 on failure.
int ApplyGraphFilter(int graph, int filterType, ...);
int ApplyGraphFilterToGraph(int srcGraph, int dstGraph, int filterType, ...);
int ApplyGraphFilterRectToGraph(int srcGraph, int dstGraph, int x1, int y1, int x2, int y2, int dstX, int dstY,
                                int filterType, ...);
// A movie frame held as a Y graph and a UV graph turned into colour in the
// graph by the Y/UV filter (14) at video range: limited-range levels
// expanded as the library's own conversion of movie frames expands them.
int ApplyMovieYuvFilterToGraph(int yGraph, int uvGraph, int dstGraph);

inline constexpr int FILTER_SHADER_HANDLE_NUM = 638;
// Entries of the table: shader handles per variant, the level filter's
// gamma curve graph and the gamma it holds (float bits).
inline constexpr int FILTER_HANDLE_LEVEL_GAMMA_GRAPH = 27;
inline constexpr int FILTER_HANDLE_LEVEL_GAMMA_VALUE = 28;
extern int FilterShaderHandleTable[FILTER_SHADER_HANDLE_NUM];

// Releases the shaders and graphs the table holds and sets every entry to
// -1, so that the shader path makes them again; called by the back ends
// whenever they set their initial device state.
int ResetFilterShaderHandles();

}  // namespace ViRer
