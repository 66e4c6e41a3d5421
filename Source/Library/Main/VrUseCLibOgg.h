// Ogg Vorbis and Ogg Opus kinds of the sound converter.
#pragma once

#include "Source/Library/Main/VrSoundConvert.h"

namespace ViRer {

int OggVorbis_Setup(SOUND_CONVERTER* converter);
int OggVorbis_Decode(SOUND_CONVERTER* converter);
int OggVorbis_Seek(SOUND_CONVERTER* converter, LONGLONG sample);
LONGLONG OggVorbis_GetTotalSize(const SOUND_CONVERTER* converter);
int OggVorbis_GetLoopArea(const SOUND_CONVERTER* converter, LONGLONG* loopStart, LONGLONG* loopEnd);
void OggVorbis_Terminate(SOUND_CONVERTER* converter);

int OggOpus_Setup(SOUND_CONVERTER* converter);
int OggOpus_Decode(SOUND_CONVERTER* converter);
int OggOpus_Seek(SOUND_CONVERTER* converter, LONGLONG sample);
LONGLONG OggOpus_GetTotalSize(const SOUND_CONVERTER* converter);
void OggOpus_Terminate(SOUND_CONVERTER* converter);

}  // namespace ViRer
