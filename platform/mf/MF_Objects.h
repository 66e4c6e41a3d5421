// What the source reader takes from the rest of the Media Foundation
// stand-in: samples, PCM media types and IYUV video types.
#pragma once

#include <vector>

#include "platform/avmedia/AvMedia.h"
#include "platform/mf/MF.h"

// A sample holding the bytes, with its time and duration (100 ns units).
IMFSample* MF_CreateSample(std::vector<BYTE> bytes, LONGLONG time, LONGLONG duration);
// What a reader's ReadSample hands out for the bytes: the time, and the
// sample when one is asked for; E_OUTOFMEMORY when it cannot be made.
HRESULT MF_HandOutSample(std::vector<BYTE> bytes, LONGLONG time, LONGLONG duration, LONGLONG* timestamp,
                         IMFSample** sample);
// A reader's presentation attribute: only the source's MF_PD_DURATION.
HRESULT MF_DurationAttribute(DWORD stream, REFGUID key, PROPVARIANT* value, LONGLONG duration);
// An audio type of 16-bit PCM.
IMFMediaType* MF_CreatePcmType(UINT32 channels, UINT32 rate);
// A video type of IYUV frames: size, rate and pixel aspect (numerator and
// denominator each), default stride the width, all samples independent.
IMFMediaType* MF_CreateIyuvType(UINT32 width, UINT32 height, UINT32 rateNumerator, UINT32 rateDenominator,
                                UINT32 aspectNumerator, UINT32 aspectDenominator);
// A reader of the source's first video and first audio stream.
HRESULT MF_CreateMediaReader(std::shared_ptr<AvMediaSource> source, IMFSourceReader** reader);
