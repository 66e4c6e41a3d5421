// The text renderer: lays out one expanded text (internal layout codes) and
// draws it character by character with the cached font handles, with typing
// progress, waits, colours, faces, sizes, edges, shadows, alignment, icons
// and ruby.  The message window, the choice window and string pictures own
// one each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TextRenderer {
  std::string LayoutText;
  std::string Text;
  std::string PreviousText;
  float OriginX = 0.0f, OriginY = 0.0f;
  int32_t CursorX = 0, CursorY = 0;
  int32_t Line = 0;
  int32_t ReadPosition = 0;
  int32_t Colour = 0;
  int32_t FontSize = 24;
  int32_t EdgeWidth = 0;
  double Speed = 240.0;
  double Progress = 0.0;
  double PreviousProgress = 0.0;
  uint8_t ShowAtOnce = 0;
  std::vector<int32_t> LineWidths, LineTops, LineHeights, LineExtents;
  int32_t Face = 0;
  uint8_t ChoiceMode = 0;
  uint8_t KeyWait = 0;
  uint8_t CloseWhenTyped = 0;
  int32_t WaitPosition = 0;
  int32_t WaitFrames = 0;
  int32_t KeyWaitPosition = 0;
  int32_t WidestLine = 0;
  int32_t WidestExtent = 0;
  int32_t CodeBytes = 0;
  int32_t UnitFactor = 1;
  uint8_t PaletteStale = 1;
  int32_t EdgeColour = -1;
  int32_t ShadowColour = -1;
  std::vector<uint32_t> Palette;
  int32_t NearestSampling = 0;
};

void TextRendererConstruct(TextRenderer& renderer);
void TextRendererDestroy(TextRenderer& renderer);
// One layout pass: draw false measures, true draws what the progress allows.
void RenderText(TextRenderer& renderer, bool draw, double angle, double scaleX, double scaleY);
// Measures the text; returns the number of recorded lines.
int32_t MeasureText(TextRenderer& renderer, int32_t* width, int32_t* height);
uint32_t GetPaletteColour(const TextRenderer& renderer, int32_t index);
int32_t NormalizeFontSize(int32_t size);
// One frame of typing: the text advances by the frame's share of its speed
// (capped), unless it waits for a key or counts down a wait.
void AdvanceTextTyping(TextRenderer& renderer);
void RecordLineMetrics(TextRenderer& renderer, int32_t height);

// Draws an expanded text whole at a screen position (string pictures and
// other owners that show a text at once): sets the text, measures when it
// changed, and draws it with the angle and scales.
void DrawTextAt(TextRenderer& renderer, const std::string& text, float x, float y, double angle = 0.0,
                double scaleX = 1.0, double scaleY = 1.0);
