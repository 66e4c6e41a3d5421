/*
 * Binds the steps of a frame to the functions that carry them out, as plain function pointers in
 * one global table. The table is not constant, so an entry can be replaced at run time and later
 * calls through it reach the replacement.
 */
#include "engine/shell/FrameSteps.h"

#include "engine/data/DataServices.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/map/MapStateServices.h"
#include "engine/presentation/ScreenTransition.h"
#include "engine/presentation/MessageWindow.h"
#include "engine/presentation/ChoiceWindow.h"
#include "engine/presentation/ScreenEffects.h"
#include "engine/presentation/Pictures.h"
#include "engine/shell/FrameUpdate.h"
#include "engine/shell/TestPlayOverlay.h"
#include "engine/presentation/SoundManager.h"

// C++ wants designated initialisers in the order of the declaration, so a new step takes the same
// place here as in the struct. The map's scroll is a member function and needs a lambda without
// captures to fit a plain pointer.
FrameStepTable FrameSteps = {
    .UpdateScroll = [] { CurrentMap.UpdateScroll(); },
    .UpdatePlayerMovement = &UpdatePlayerMovement,
    .UpdatePanoramaScroll = &UpdatePanoramaScroll,
    .UpdateFogScroll = &UpdateFogScroll,
    .PollNetRequest = &PollNetRequest,
    .UpdateChoiceWindow = &UpdateChoiceWindow,
    .UpdateMessageWindow = &UpdateMessageWindow,
    .UpdatePictures = &UpdatePictures,
    .UpdateSoundFades = &UpdateSoundFades,
    .ClipMouseToWindow = &ClipMouseToWindow,
    .UpdateScreenTone = &UpdateScreenTone,
    .DrawMapLayers = &DrawMapLayers,
    .ApplyScreenTone = &ApplyScreenTone,
    .ApplyScreenEffectFilters = &ApplyScreenEffectFilters,
    .CaptureScreenGraph = &CaptureScreenGraph,
    .ReloadPictureFile = &ReloadPictureFile,
    .DrawPictureLayer = &DrawPictureLayer,
    .DrawMessageWindow = &DrawMessageWindow,
    .DrawChoiceWindow = &DrawChoiceWindow,
    .DrawScreenTransition = &DrawScreenTransition,
    .DrawKeyInputField = &DrawKeyInputField,
    .DrawDebugOverlay = &DrawDebugOverlay,
    .PlayGameSound = &PlayGameSound,
    .LoadSoundFile = &LoadSoundFile,
};
