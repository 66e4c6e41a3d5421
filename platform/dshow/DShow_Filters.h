// The filters the graph builder inserts, for the graph's own use.
#pragma once

#include <string>

#include "platform/dshow/DShowBase.h"

// The MPEG-1 audio splitter and decoder: pulls the stream through the
// source's IAsyncReader and pushes 16-bit PCM (one reference, or null).
IBaseFilter* DShow_CreateMpegAudioDecoder();
// The audio renderer: plays PCM through the shared SDL device's mix (one
// reference, or null).
IBaseFilter* DShow_CreateAudioRenderer();
// Gives an audio renderer the graph's volume and balance (-10000..0 and
// -10000..10000, hundredths of a decibel) and rate; other filters pass.
void DShow_TuneAudioRenderer(IBaseFilter* filter, long volume, long balance, double rate);
// Whether the graph builder may insert the audio renderer.
bool DShow_AudioRendererAvailable();
// Makes the type the PCM-subtype audio type of the wave format.
HRESULT DShow_SetPcmMediaType(D_CMediaType* type, const WAVEFORMATEX& format);

// The movie source and decoder filter over the shared FFmpeg reader: one
// output pin for the file's first video stream (YV12, YUY2 or RGB24 in
// that order of preference; RGB24 only for odd sizes) and one for its first
// audio stream (16-bit PCM), each streaming from its own thread between
// pause and stop.  Samples carry their times from the segment's start,
// divided by the segment's rate; a segment starts with the first frame at
// or after its position.
class DShowMovieSource {
 public:
  virtual IBaseFilter* Filter() = 0;
  virtual LONGLONG Duration() = 0;   // 100 ns units
  virtual LONGLONG FrameTime() = 0;  // 100 ns units; 166666 when the rate has a zero part
  // While stopped: where and how fast the next run streams.
  virtual void SetSegment(LONGLONG start, double rate) = 0;

 protected:
  ~DShowMovieSource() = default;
};
// The source of a file (its filter with one reference), or null when the
// FFmpeg reader cannot read it.
DShowMovieSource* DShow_CreateMovieSource(const std::string& path);
