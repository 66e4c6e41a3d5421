// The least forms of pictures, windows, screen effects and sound control:
// the records, and per-frame operations that leave the screen as it is.
#include "engine/presentation/PresentationServices.h"

ScreenStateRecord ScreenState;
SystemRuntimeState SystemRuntime;
SoundManagerRecord SoundManager;

void ScreenStateConstruct(ScreenStateRecord& state) { state = ScreenStateRecord{}; }
void ScreenStateReset(ScreenStateRecord& state) { state = ScreenStateRecord{}; }
void SystemRuntimeConstruct(SystemRuntimeState& state) { state = SystemRuntimeState{}; }
void CreateScreenBuffers() {}
void ClearPictureList(int) {}
void UpdatePictures() {}
void DrawPictureLayer(int) {}

void ClearMessageWindow() {}
void ClearChoiceWindow() {}
void UpdateMessageWindow() {}
void UpdateChoiceWindow() {}
void DrawMessageWindow() {}
void DrawChoiceWindow() {}
void LoadWindowImages() {}
void LoadMessageWaitCursor() {}
void LoadIconList() {}
void SetupLanguageFonts() {}
void ClearFontCache() {}

void UpdateScreenTone(ScreenStateRecord&) {}
void ApplyScreenTone(ScreenStateRecord&, int, int, int) {}
void ApplyScreenEffectFilters(ScreenStateRecord&, int) {}
int CaptureScreenGraph(ScreenStateRecord&, int) { return 0; }
void DrawScreenTransition(SystemRuntimeState&) {}
void ClipMouseToWindow(SystemRuntimeState&, int) {}
void ResetMaskScreen() {}

void PlayGameSound(int, int, int, int, int) {}
void UpdateSoundFades() {}
void StopSoundEffects(int) {}
void ReleaseIdleSounds(int) {}
void SoundManagerReset() { SoundManager = SoundManagerRecord{}; }
void SoundManagerResizeTables() {}
void MidiPlayerClearList() {}
