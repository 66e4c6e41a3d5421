// The steps one frame takes in the map, the windows, the screen, the pictures
// and the sound.  The frame calls them through this table, whose entries are
// the owning modules' functions, so that a test can record their order.
#pragma once

#include <cstdint>
#include <string>

struct EventInterpreter;
struct Game_Player;
struct GameScene;
struct ScreenStateRecord;
struct ScrollLayerState;
struct SystemRuntimeState;

struct FrameStepTable {
  // The map's scroll, the player's movement, the panorama's and fog's drift.
  void (*UpdateScroll)();
  void (*UpdatePlayerMovement)(Game_Player& player, int a, int b);
  void (*UpdatePanoramaScroll)(ScrollLayerState& panorama);
  void (*UpdateFogScroll)(ScrollLayerState& fog);
  void (*PollNetRequest)();
  // The windows, pictures, sound fades, mouse clip and screen tone.
  void (*UpdateChoiceWindow)();
  void (*UpdateMessageWindow)();
  void (*UpdatePictures)();
  void (*UpdateSoundFades)();
  void (*ClipMouseToWindow)(SystemRuntimeState& runtime, int mode);
  void (*UpdateScreenTone)(ScreenStateRecord& state);
  // The drawing of the frame.
  void (*DrawMapLayers)(GameScene& scene);
  void (*ApplyScreenTone)(ScreenStateRecord& state, bool additive, bool reset, int32_t* brightness);
  void (*ApplyScreenEffectFilters)(ScreenStateRecord& state, int mode);
  int (*CaptureScreenGraph)(ScreenStateRecord& state, int mode);
  void (*LoadPictureFile)(const std::string& fileName);
  void (*DrawPictureLayer)(int band);
  void (*DrawMessageWindow)();
  void (*DrawChoiceWindow)();
  void (*DrawScreenTransition)(SystemRuntimeState& runtime);
  void (*DrawKeyInputField)(EventInterpreter& interp);
  void (*DrawDebugOverlay)(float drawRate);
  // The title sounds a reset plays again.
  void (*PlayGameSound)(int kind, int number, int fade, int start, int extra);
  int32_t (*LoadSoundFile)(int kind, int32_t slot, const std::string& fileName);
};
extern FrameStepTable FrameSteps;
