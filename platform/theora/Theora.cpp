/*
 * Wraps libogg and libtheora behind opaque types, so callers need neither library's headers. File
 * bytes go into a sync state and come out as pages, pages go into a stream and come out as
 * packets, and the first packets fill the header record from which a decoder is made. Later
 * packets go to that decoder, whose picture is then read as three planes. The Destroy functions
 * accept null; the other calls use their handles unchecked.
 */
#include "platform/theora/Theora.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <new>

struct TheoraOggSync {
  ogg_sync_state state;
};
struct TheoraOggStream {
  ogg_stream_state state;
};
struct TheoraHeaders {
  th_info info;
  th_comment comment;
  // Null until libtheora has read the setup header, the last of the three.
  th_setup_info* setup = nullptr;
};
struct TheoraDecoder {
  th_dec_ctx* context = nullptr;
  th_ycbcr_buffer frame;
  // Stays false until a packet decodes, so that no planes are handed out before there is a
  // picture.
  bool hasFrame = false;
};

// The public records are raw storage in which the library's own structures live, so they must be
// at least as large and as strictly aligned. If a library's structure grew, the build would stop
// here instead of memory being overwritten.
static_assert(sizeof(ogg_page) <= sizeof(TheoraOggPage) && alignof(ogg_page) <= alignof(TheoraOggPage));
static_assert(sizeof(ogg_packet) <= sizeof(TheoraOggPacket) && alignof(ogg_packet) <= alignof(TheoraOggPacket));

namespace {
ogg_page* Page(TheoraOggPage* page) { return reinterpret_cast<ogg_page*>(page->Storage); }
const ogg_page* Page(const TheoraOggPage* page) { return reinterpret_cast<const ogg_page*>(page->Storage); }
// Drops const because the library calls take a plain pointer; the packet is only read, except in
// PacketOut, whose caller passes a writable one.
ogg_packet* Packet(const TheoraOggPacket* packet) {
  return reinterpret_cast<ogg_packet*>(const_cast<unsigned char*>(packet->Storage));
}
}  // namespace

TheoraOggSync* TheoraOggSync_Create() {
  auto* sync = new (std::nothrow) TheoraOggSync;
  if (sync) ogg_sync_init(&sync->state);
  return sync;
}

void TheoraOggSync_Destroy(TheoraOggSync* sync) {
  if (!sync) return;
  ogg_sync_clear(&sync->state);
  delete sync;
}

char* TheoraOggSync_Buffer(TheoraOggSync* sync, long size) { return ogg_sync_buffer(&sync->state, size); }
bool TheoraOggSync_Wrote(TheoraOggSync* sync, long count) { return ogg_sync_wrote(&sync->state, count) == 0; }
int TheoraOggSync_PageOut(TheoraOggSync* sync, TheoraOggPage* page) {
  return ogg_sync_pageout(&sync->state, Page(page));
}
void TheoraOggSync_Reset(TheoraOggSync* sync) { ogg_sync_reset(&sync->state); }

int TheoraOggPage_Serial(const TheoraOggPage* page) { return ogg_page_serialno(Page(page)); }
bool TheoraOggPage_BeginsStream(const TheoraOggPage* page) { return ogg_page_bos(Page(page)) != 0; }
// The two parts are separate in memory: a 45-byte header and a 4000-byte body give 4045.
long TheoraOggPage_Bytes(const TheoraOggPage* page) { return Page(page)->header_len + Page(page)->body_len; }

TheoraOggStream* TheoraOggStream_Create(int serial) {
  auto* stream = new (std::nothrow) TheoraOggStream;
  // Unlike the sync state, a stream allocates buffers when it is initialised, so this step can
  // fail and the wrapper must be freed.
  if (stream && ogg_stream_init(&stream->state, serial) != 0) {
    delete stream;
    return nullptr;
  }
  return stream;
}

void TheoraOggStream_Destroy(TheoraOggStream* stream) {
  if (!stream) return;
  ogg_stream_clear(&stream->state);
  delete stream;
}

bool TheoraOggStream_PageIn(TheoraOggStream* stream, TheoraOggPage* page) {
  return ogg_stream_pagein(&stream->state, Page(page)) == 0;
}
int TheoraOggStream_PacketOut(TheoraOggStream* stream, TheoraOggPacket* packet) {
  return ogg_stream_packetout(&stream->state, Packet(packet));
}
void TheoraOggStream_Reset(TheoraOggStream* stream) { ogg_stream_reset(&stream->state); }

long long TheoraOggPacket_Granule(const TheoraOggPacket* packet) { return Packet(packet)->granulepos; }
int TheoraOggPacket_Kind(const TheoraOggPacket* packet) { return th_packet_iskeyframe(Packet(packet)); }

TheoraHeaders* TheoraHeaders_Create() {
  auto* headers = new (std::nothrow) TheoraHeaders;
  if (!headers) return nullptr;
  // Both records must be initialised before the first header is read, and Destroy clears them even
  // if none ever was.
  th_info_init(&headers->info);
  th_comment_init(&headers->comment);
  return headers;
}

void TheoraHeaders_Destroy(TheoraHeaders* headers) {
  if (!headers) return;
  if (headers->setup) th_setup_free(headers->setup);
  th_comment_clear(&headers->comment);
  th_info_clear(&headers->info);
  delete headers;
}

int TheoraHeaders_Read(TheoraHeaders* headers, const TheoraOggPacket* packet) {
  // The same three records are passed for every header packet, since libtheora tells from what
  // they already hold which header comes next.
  return th_decode_headerin(&headers->info, &headers->comment, &headers->setup, Packet(packet));
}

void TheoraHeaders_GetInfo(const TheoraHeaders* headers, TheoraStreamInfo* info) {
  const th_info& i = headers->info;
  // The frame is the encoded area in whole 16-pixel blocks, the picture the part to show: a
  // 1080-line video has a frame height of 1088.
  info->FrameWidth = int(i.frame_width), info->FrameHeight = int(i.frame_height);
  info->PictureWidth = int(i.pic_width), info->PictureHeight = int(i.pic_height);
  info->FpsNumerator = i.fps_numerator, info->FpsDenominator = i.fps_denominator;
  info->PixelFormat = int(i.pixel_fmt);
}

TheoraDecoder* TheoraDecoder_Create(const TheoraHeaders* headers) {
  // No setup data means the headers are not all in yet, so there is nothing to build a decoder
  // from.
  if (!headers->setup) return nullptr;
  auto* decoder = new (std::nothrow) TheoraDecoder;
  if (!decoder) return nullptr;
  // The decoder takes what it needs from the headers here; they may be destroyed once it exists.
  decoder->context = th_decode_alloc(&headers->info, headers->setup);
  if (!decoder->context) {
    delete decoder;
    return nullptr;
  }
  return decoder;
}

void TheoraDecoder_Destroy(TheoraDecoder* decoder) {
  if (!decoder) return;
  th_decode_free(decoder->context);
  delete decoder;
}

int TheoraDecoder_PacketIn(TheoraDecoder* decoder, const TheoraOggPacket* packet) {
  ogg_int64_t granule = -1;
  const int result = th_decode_packetin(decoder->context, Packet(packet), &granule);
  // A repeated frame counts as a picture too, as the decoder still has one to show. An error
  // leaves the flag alone, so an earlier picture stays available.
  if (result == 0 || result == TH_DUPFRAME) decoder->hasFrame = true;
  return result == 0 ? 0 : result == TH_DUPFRAME ? 1 : -1;
}

long long TheoraDecoder_GranuleFrame(TheoraDecoder* decoder, long long granule) {
  return th_granule_frame(decoder->context, granule);
}

bool TheoraDecoder_GetPlanes(TheoraDecoder* decoder, TheoraPlaneView planes[3]) {
  if (!decoder->hasFrame || th_decode_ycbcr_out(decoder->context, decoder->frame) != 0) return false;
  for (int i = 0; i < 3; ++i) {
    const th_img_plane& p = decoder->frame[i];
    // Copies the pointer, not the pixels: the view shows the decoder's own buffer, so use it
    // before feeding the next packet or destroying the decoder.
    planes[i] = TheoraPlaneView{p.width, p.height, p.stride, p.data};
  }
  return true;
}
