// Ogg framing and the Theora video decoder, as the movie module's own Theora
// decoder uses them: a sync state that turns file bytes into pages, one
// logical stream that turns pages into packets, the three header packets and
// the decoder of the video packets.  Pages and packets are views into the
// sync and stream buffers, valid until the next call on the same state.
#pragma once

#include <cstddef>

struct TheoraOggSync;
struct TheoraOggStream;
struct TheoraHeaders;
struct TheoraDecoder;

// Room for the framing's own page and packet records.
struct TheoraOggPage {
  alignas(8) unsigned char Storage[32];
};
struct TheoraOggPacket {
  alignas(8) unsigned char Storage[48];
};

// ---------------------------------------------------------------- pages
TheoraOggSync* TheoraOggSync_Create();
void TheoraOggSync_Destroy(TheoraOggSync* sync);
// A buffer for the next size bytes of input; null when it cannot grow.
char* TheoraOggSync_Buffer(TheoraOggSync* sync, long size);
// Marks count bytes of the buffer as written; false when refused.
bool TheoraOggSync_Wrote(TheoraOggSync* sync, long count);
// 1 a page came out, 0 more input is needed, -1 bytes were skipped to find
// the next page.
int TheoraOggSync_PageOut(TheoraOggSync* sync, TheoraOggPage* page);
void TheoraOggSync_Reset(TheoraOggSync* sync);

int TheoraOggPage_Serial(const TheoraOggPage* page);
bool TheoraOggPage_BeginsStream(const TheoraOggPage* page);
// The page's bytes, header and body.
long TheoraOggPage_Bytes(const TheoraOggPage* page);

// ---------------------------------------------------------------- packets
TheoraOggStream* TheoraOggStream_Create(int serial);
void TheoraOggStream_Destroy(TheoraOggStream* stream);
// Adds a page of the stream's serial number; false for another stream's page.
bool TheoraOggStream_PageIn(TheoraOggStream* stream, TheoraOggPage* page);
// 1 a packet came out, 0 the pages hold no further whole packet, -1 a gap.
int TheoraOggStream_PacketOut(TheoraOggStream* stream, TheoraOggPacket* packet);
void TheoraOggStream_Reset(TheoraOggStream* stream);

// The granule position the packet carries, -1 when unknown.
long long TheoraOggPacket_Granule(const TheoraOggPacket* packet);
// 1 a keyframe, 0 another video packet, -1 a header packet.
int TheoraOggPacket_Kind(const TheoraOggPacket* packet);

// ---------------------------------------------------------------- headers
inline constexpr int THEORA_PIXEL_420 = 0;
inline constexpr int THEORA_PIXEL_422 = 2;
inline constexpr int THEORA_PIXEL_444 = 3;

struct TheoraStreamInfo {
  int FrameWidth, FrameHeight;  // the encoded size, multiples of 16
  int PictureWidth, PictureHeight;
  unsigned FpsNumerator, FpsDenominator;
  int PixelFormat;  // THEORA_PIXEL_*
};

TheoraHeaders* TheoraHeaders_Create();
void TheoraHeaders_Destroy(TheoraHeaders* headers);
// Reads the next header packet: above 0 a header, 0 the first video packet
// (all headers are in), below 0 not a Theora header or a bad one.
int TheoraHeaders_Read(TheoraHeaders* headers, const TheoraOggPacket* packet);
void TheoraHeaders_GetInfo(const TheoraHeaders* headers, TheoraStreamInfo* info);

// ---------------------------------------------------------------- decoding
struct TheoraPlaneView {
  int Width, Height;
  int Stride;  // bytes from one row to the next (may be negative)
  const unsigned char* Data;  // the top row
};

// A decoder for the stream whose three headers were read; null on failure.
TheoraDecoder* TheoraDecoder_Create(const TheoraHeaders* headers);
void TheoraDecoder_Destroy(TheoraDecoder* decoder);
// Feeds one video packet: 0 a new frame, 1 a repeated frame, below 0 an error.
int TheoraDecoder_PacketIn(TheoraDecoder* decoder, const TheoraOggPacket* packet);
// The 0-based frame index a granule position names.
long long TheoraDecoder_GranuleFrame(TheoraDecoder* decoder, long long granule);
// The planes of the last decoded frame (Y, Cb, Cr); false without a frame.
bool TheoraDecoder_GetPlanes(TheoraDecoder* decoder, TheoraPlaneView planes[3]);
