// The filters the graph builder inserts, for the graph's own use.
#pragma once

#include "platform/dshow/DShowBase.h"

// The MPEG-1 audio splitter and decoder: pulls the stream through the
// source's IAsyncReader and pushes 16-bit PCM (one reference, or null).
IBaseFilter* DShow_CreateMpegAudioDecoder();
// The audio renderer: takes PCM and plays nothing (one reference, or null).
IBaseFilter* DShow_CreateAudioRenderer();
// Whether the graph builder may insert the audio renderer.
bool DShow_AudioRendererAvailable();
