// The waveOut output, fed by the own mixer: two headers in one block take
// turns, one playing while the completion callback mixes the next block
// into the other and writes it again.
#include <cstring>

#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrSound_Internal.h"
#include "Source/Library/Main/Windows/VrSoundWin.h"

namespace ViRer {

namespace {

const char kSource[] = "VrSoundWin_WaveOut.cpp";
// This rate stands in when no rate above zero has been set; the block length is then derived from
// it as well.
constexpr int kDefaultRate = 44100;

SOUND_OUTPUT_STATE& O() { return SoundSysData.Output; }

// The device format: 16-bit stereo PCM at the set rate or 44100 Hz, and
// its extensible form, which the mixer writes in.
WAVEFORMATEX SetWaveOutFormat() {
  // Two descriptions of one format are built here. The plain PCM one is returned for waveOutOpen,
  // while the extensible one goes into the output state for the mixer and the log.
  SOUND_OUTPUT_STATE& o = O();
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = 2;
  f.wBitsPerSample = 16;
  f.nBlockAlign = 4;
  f.nSamplesPerSec = static_cast<DWORD>(o.WaveOutSetRate > 0 ? o.WaveOutSetRate : kDefaultRate);
  f.nAvgBytesPerSec = f.nSamplesPerSec * 4;
  // With no length set, a block holds a thirtieth of a second: 44100 / 30 gives 1470 frames, which
  // at 4 bytes a frame is 5880 bytes for each header.
  o.WaveOutFrames = o.WaveOutSetLength > 0 ? o.WaveOutSetLength : static_cast<int>(f.nSamplesPerSec / 30);
  o.OutputFormat = WAVEFORMATEXTENSIBLE{};
  // The plain format is copied first and its tag and size then overwritten, so f itself keeps the
  // PCM tag. The 22 is the count of bytes that the extensible form adds after WAVEFORMATEX.
  o.OutputFormat.Format = f;
  o.OutputFormat.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
  o.OutputFormat.Format.cbSize = 22;
  o.OutputFormat.Samples.wValidBitsPerSample = 16;
  o.OutputFormat.dwChannelMask = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
  o.OutputFormat.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
  o.MixFormat = o.OutputFormat.Format;
  o.MixValidBits = 16;
  o.MixFloat = 0;
  return f;
}

void MixIntoHeader(WAVEHDR* header) {
  const WAVEFORMATEX& f = O().MixFormat;
  BYTE* data = reinterpret_cast<BYTE*>(header->lpData);
  // The samples are interleaved, so the right channel starts one sample (2 bytes) after the left,
  // and both advance by a whole frame of 4 bytes. The header's data must hold WaveOutFrames
  // frames.
  MixPlayingSoundBuffers(data, data + f.wBitsPerSample / 8, f.nBlockAlign, O().WaveOutFrames);
}

// Gives the output up: the flags cleared so that the start tries the next.
int GiveUpWaveOut(const char16_t* message) {
  // A null message gives up without logging. The -1 comes back so that a caller can return this
  // call's result directly.
  SOUND_OUTPUT_STATE& o = O();
  if (message) WriteLogUTF16LE(message);
  o.WaveOutFlag = 0;
  o.SelfMixing = 0;
  return -1;
}

void CloseDevice() {
  SOUND_OUTPUT_STATE& o = O();
  // waveOutClose refuses a device that still has blocks queued, so the reset comes first.
  waveOutReset(o.WaveOutDevice);
  waveOutClose(o.WaveOutDevice);
  o.WaveOutDevice = nullptr;
}

void FreeHeaderBlock() {
  SOUND_OUTPUT_STATE& o = O();
  // Both headers point into this block, so it may go only after the device has let go of them.
  // Clearing the headers leaves no pointer to the freed memory.
  FreeTrackedMemory(o.WaveOutBlock);
  o.WaveOutBlock = nullptr;
  std::memset(o.WaveOutHeaders, 0, sizeof(o.WaveOutHeaders));
}

// Both headers over one block, prepared, each filled and written; every
// failure undoes what it leaves and logs.
int QueueFirstBlocks() {
  SOUND_OUTPUT_STATE& o = O();
  const size_t bytes = static_cast<size_t>(o.MixFormat.nBlockAlign) * static_cast<size_t>(o.WaveOutFrames);
  // One allocation serves both headers: with 5880 bytes each it is 11760 bytes, and header 1
  // starts at offset 5880.
  o.WaveOutBlock = AllocTrackedMemoryZero(bytes * 2, kSource, __LINE__);
  if (o.WaveOutBlock == nullptr) {
    CloseDevice();
    return GiveUpWaveOut(u"waveOutWrite 用のバッファの確保に失敗しました\n");
  }
  for (int i = 0; i < 2; ++i) {
    WAVEHDR& h = o.WaveOutHeaders[i];
    // The data pointer and length have to be in place before waveOutPrepareHeader sees the header.
    h = WAVEHDR{};
    h.lpData = static_cast<char*>(o.WaveOutBlock) + bytes * static_cast<size_t>(i);
    h.dwBufferLength = static_cast<DWORD>(bytes);
    h.dwLoops = 1;
  }
  for (int i = 0; i < 2; ++i) {
    if (waveOutPrepareHeader(o.WaveOutDevice, &o.WaveOutHeaders[i], sizeof(WAVEHDR)) == MMSYSERR_NOERROR) continue;
    waveOutReset(o.WaveOutDevice);
    // A failure at the second header leaves the first one prepared, so that one alone is
    // unprepared before the device closes.
    if (i == 1) waveOutUnprepareHeader(o.WaveOutDevice, &o.WaveOutHeaders[0], sizeof(WAVEHDR));
    waveOutClose(o.WaveOutDevice);
    o.WaveOutDevice = nullptr;
    FreeHeaderBlock();
    return GiveUpWaveOut(u"waveOutPrepareHeader が失敗しました\n");
  }
  for (WAVEHDR& h : o.WaveOutHeaders) {
    // Each header is mixed before it is written, in playing order, so the second continues the
    // sound where the first ends. With both queued, one can play while the other is refilled.
    MixIntoHeader(&h);
    if (waveOutWrite(o.WaveOutDevice, &h, sizeof(WAVEHDR)) == MMSYSERR_NOERROR) continue;
    waveOutReset(o.WaveOutDevice);
    for (WAVEHDR& u : o.WaveOutHeaders) waveOutUnprepareHeader(o.WaveOutDevice, &u, sizeof(WAVEHDR));
    waveOutClose(o.WaveOutDevice);
    o.WaveOutDevice = nullptr;
    FreeHeaderBlock();
    return GiveUpWaveOut(u"waveOutWrite が失敗しました\n");
  }
  return 0;
}

}  // namespace

void CALLBACK OnWaveOutDone(HWAVEOUT device, UINT message, DWORD_PTR, DWORD_PTR param1, DWORD_PTR) {
  SOUND_OUTPUT_STATE& o = O();
  // waveOutReset hands queued headers back as done, so without the closing flag the shutdown would
  // queue them again. Open and close messages carry no header and are passed over too.
  if (o.WaveOutClosing.load() || message != WOM_DONE) return;
  // For WOM_DONE the first parameter is the address of the finished header. It is matched against
  // the first of the two, and anything else is taken as the second.
  WAVEHDR* header = reinterpret_cast<WAVEHDR*>(param1) == &o.WaveOutHeaders[0] ? &o.WaveOutHeaders[0]
                                                                                : &o.WaveOutHeaders[1];
  MixIntoHeader(header);
  // The header stays prepared from the start until the output ends, so it can be written again
  // without another prepare.
  waveOutWrite(device, header, sizeof(WAVEHDR));
}

int StartWaveOutOutput() {
  SOUND_OUTPUT_STATE& o = O();
  o.SelfMixing = 1;
  WriteLogUTF16LE(u"MME waveOut の初期化を行います\n");
  const WAVEFORMATEX format = SetWaveOutFormat();
  LogMixFormat();
  // The logged delay is that of one block: 1470 frames at 44100 Hz give 33.333 ms.
  WriteLogFmtUTF16LE(u"遅延時間           : %.3f ms",
                     static_cast<double>(o.WaveOutFrames) / format.nSamplesPerSec * 1000.0);
  // The mixer's work buffer is sized by WaveOutFrames, so this has to follow SetWaveOutFormat and
  // precede the first mix in QueueFirstBlocks.
  if (AllocSelfMixBuffer(o.MixFloat, o.WaveOutFrames) != 0)
    return GiveUpWaveOut(u"自前ミキシング作業用バッファの確保に失敗しました\n");
  // An earlier EndWaveOutOutput leaves this flag at 1, and the callback would then ignore finished
  // blocks and the sound would stop after the first two.
  o.WaveOutClosing = 0;
  HWAVEOUT device = nullptr;
  if (waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&OnWaveOutDone), 0,
                  CALLBACK_FUNCTION) != MMSYSERR_NOERROR)
    return GiveUpWaveOut(u"waveOutOpen が失敗しました\n");
  o.WaveOutDevice = device;
  // QueueFirstBlocks has already logged its failure and closed the device, so nothing is left to
  // undo for it here.
  if (QueueFirstBlocks() != 0) return -1;
  WriteLogUTF16LE(u"MME waveOut の初期化は正常に終了しました\n");
  o.OutputKind = SOUND_OUTPUT_WAVEOUT;
  return 0;
}

int EndWaveOutOutput() {
  SOUND_OUTPUT_STATE& o = O();
  // The device is null before a successful start and after an end, so a repeated call does
  // nothing.
  if (o.WaveOutDevice == nullptr) return 0;
  // The order matters from here on: the flag stops the callback from writing again, the reset
  // returns the queued headers, unpreparing needs them returned, and the block is freed once the
  // device is closed.
  o.WaveOutClosing = 1;
  waveOutReset(o.WaveOutDevice);
  for (WAVEHDR& h : o.WaveOutHeaders) waveOutUnprepareHeader(o.WaveOutDevice, &h, sizeof(WAVEHDR));
  waveOutClose(o.WaveOutDevice);
  o.WaveOutDevice = nullptr;
  FreeHeaderBlock();
  return 0;
}

}  // namespace ViRer
