// The least forms of pictures, windows, screen effects and sound control:
// the records, and per-frame operations that leave the screen as it is.
// The operations are weak, so the modules' own definitions take their place.
#include "engine/presentation/PresentationServices.h"

#define PRESENTATION_LEAST_FORM __attribute__((weak))

ScreenStateRecord ScreenState;
SystemRuntimeState SystemRuntime;
SoundManagerRecord SoundManager;

PRESENTATION_LEAST_FORM void ScreenStateConstruct(ScreenStateRecord& state) { state = ScreenStateRecord{}; }
PRESENTATION_LEAST_FORM void ScreenStateReset(ScreenStateRecord& state) { state = ScreenStateRecord{}; }
PRESENTATION_LEAST_FORM void SystemRuntimeConstruct(SystemRuntimeState& state) { state = SystemRuntimeState{}; }
PRESENTATION_LEAST_FORM void CreateScreenBuffers() {}
PRESENTATION_LEAST_FORM void ClearPictureList(int) {}
PRESENTATION_LEAST_FORM void UpdatePictures() {}
PRESENTATION_LEAST_FORM void DrawPictureLayer(int) {}
PRESENTATION_LEAST_FORM void LoadPictureFile(const std::string&) {}
PRESENTATION_LEAST_FORM std::string GetPictureTextByNumber(int32_t) { return "<<NotFound>>"; }

PRESENTATION_LEAST_FORM void ClearMessageWindow() {}
PRESENTATION_LEAST_FORM void ClearChoiceWindow() {}
PRESENTATION_LEAST_FORM void UpdateMessageWindow() {}
PRESENTATION_LEAST_FORM void UpdateChoiceWindow() {}
PRESENTATION_LEAST_FORM void DrawMessageWindow() {}
PRESENTATION_LEAST_FORM void DrawChoiceWindow() {}
PRESENTATION_LEAST_FORM void LoadWindowImages() {}
PRESENTATION_LEAST_FORM void LoadMessageWaitCursor() {}

PRESENTATION_LEAST_FORM void UpdateScreenTone(ScreenStateRecord&) {}
PRESENTATION_LEAST_FORM void ApplyScreenTone(ScreenStateRecord&, int, int, int) {}
PRESENTATION_LEAST_FORM void ApplyScreenEffectFilters(ScreenStateRecord&, int) {}
PRESENTATION_LEAST_FORM int CaptureScreenGraph(ScreenStateRecord&, int) { return 0; }
PRESENTATION_LEAST_FORM void DrawScreenTransition(SystemRuntimeState&) {}
PRESENTATION_LEAST_FORM void ClipMouseToWindow(SystemRuntimeState&, int) {}
PRESENTATION_LEAST_FORM void ResetMaskScreen() {}

PRESENTATION_LEAST_FORM void PlayGameSound(int, int, int, int, int) {}
PRESENTATION_LEAST_FORM int32_t LoadSoundFile(int, int32_t, const std::string&) { return -1; }
PRESENTATION_LEAST_FORM void UpdateSoundFades() {}
PRESENTATION_LEAST_FORM void ChangeSoundVolume(int, int32_t) {}
PRESENTATION_LEAST_FORM void SetSoundSpeed(int, int32_t) {}
PRESENTATION_LEAST_FORM int32_t PlaySoundByFileName(int, int32_t, int32_t, int32_t, int32_t, int32_t, const std::string&) {
  return -10;
}
PRESENTATION_LEAST_FORM void StartScreenTransition() {}
PRESENTATION_LEAST_FORM void StopSoundEffects(int) {}
PRESENTATION_LEAST_FORM void ReleaseIdleSounds(int) {}
PRESENTATION_LEAST_FORM void SoundManagerReset() { SoundManager = SoundManagerRecord{}; }
PRESENTATION_LEAST_FORM void SoundManagerResizeTables() {}
PRESENTATION_LEAST_FORM void MidiPlayerClearList() {}

namespace ViRer {
PRESENTATION_LEAST_FORM int DrawGraphAt(int, int, int, int) { return 0; }
}  // namespace ViRer
