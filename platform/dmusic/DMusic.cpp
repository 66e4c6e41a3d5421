/*
 * Plays MIDI data from memory through the GGS4 player, behind DirectMusic interfaces. The loader
 * copies the caller's bytes into a segment with a list id of its own; downloading registers the
 * bytes under that id, and the performance starts, stops and queries playback by it. InitAudio
 * must succeed before a performance will do any of these, and CloseDown returns it to the closed
 * state. What is playing is asked of the player through its current list id, not remembered here,
 * because songs from outside this code can use the same player.
 */
#include "platform/dmusic/DMusic.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/dxcommon/ComObject.h"
#include "platform/midi/Midi.h"

namespace {

// Segment ids count up from here and are not handed out again. PlaysASegment relies on the other
// songs having lower ids.
constexpr int kFirstSegmentListId = 0x40000000;
// Also keeps the size well inside the int that Download casts it to.
constexpr LONGLONG kMaxSegmentBytes = 64LL * 1024 * 1024;
const char16_t kPortName[] = u"Software Synthesizer (FluidSynth)";

std::atomic<int> g_LiveSegments{0};
std::atomic<int> g_NextListId{kFirstSegmentListId};

// MIDI data the loader read, known to the synthesiser's list by its id
// while it is downloaded.
class Segment final : public ComObject<IDirectMusicSegment8> {
 public:
  explicit Segment(std::vector<BYTE> data) : data_(std::move(data)), listId_(g_NextListId++) { ++g_LiveSegments; }
  ~Segment() override {
    // Takes the entry out of the player's list while data_ still exists, stopping playback first
    // if this segment is the current one.
    Unload(nullptr);
    --g_LiveSegments;
  }
  HRESULT STDMETHODCALLTYPE SetRepeats(DWORD repeats) override {
    repeats_ = repeats;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Download(IUnknown*) override {
    if (GGS4AddListFromMemory(data_.data(), static_cast<int>(data_.size()), 0, listId_) != 0)
      return DMUS_E_UNSUPPORTED_STREAM;
    // Set only after the player accepted the data, so after a failed first download Unload has
    // nothing to delete.
    downloaded_ = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Unload(IUnknown*) override {
    if (downloaded_) {
      // Stops before deleting the entry, and only when this segment is current, so unloading
      // another one does not interrupt the music.
      if (Midi_CurrentListId() == listId_) GGS4Stop(0);
      GGS4DeleteListItem(listId_);
    }
    downloaded_ = false;
    return S_OK;
  }
  int ListId() const { return listId_; }
  bool Loops() const { return repeats_ == DMUS_SEG_REPEAT_INFINITE; }
  bool Downloaded() const { return downloaded_; }

 protected:
  void* Query(REFIID iid) override {
    return iid == IID_IDirectMusicSegment8 ? static_cast<IDirectMusicSegment8*>(this) : nullptr;
  }

 private:
  std::vector<BYTE> data_;
  int listId_;
  DWORD repeats_ = 0;
  bool downloaded_ = false;
};

// Whether the synthesiser plays one of the segments (and not a song of
// the MIDI player library's own list).
bool PlaysASegment() { return Midi_CurrentListId() >= kFirstSegmentListId; }

// The segment behind an interface of this stand-in, or null.
Segment* SegmentOf(IUnknown* object) {
  void* found = nullptr;
  if (object == nullptr || FAILED(object->QueryInterface(IID_IDirectMusicSegment8, &found))) return nullptr;
  // found holds an IDirectMusicSegment8 pointer, as Query returned it, so the cast goes back
  // through that type. It is valid only while Segment is the one class answering this interface
  // id.
  auto* segment = static_cast<Segment*>(static_cast<IDirectMusicSegment8*>(found));
  // Drops the reference QueryInterface added. The result is borrowed and lasts only as long as the
  // caller's own reference to the object.
  segment->Release();
  return segment;
}

class Loader final : public ComObject<IDirectMusicLoader8> {
 public:
  HRESULT STDMETHODCALLTYPE GetObject(const DMUS_OBJECTDESC* desc, REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // The length is checked before it is cast and used as the end of the copy.
    if (desc == nullptr || (desc->dwValidData & DMUS_OBJ_MEMORY) == 0 || desc->pbMemData == nullptr ||
        desc->llMemLength <= 0 || desc->llMemLength > kMaxSegmentBytes)
      return E_INVALIDARG;
    // The class counts only when its flag is set; without the flag, the data is taken as a
    // segment.
    if ((desc->dwValidData & DMUS_OBJ_CLASS) && !(desc->guidClass == CLSID_DirectMusicSegment)) return E_INVALIDARG;
    auto* segment = new Segment(
        std::vector<BYTE>(desc->pbMemData, desc->pbMemData + static_cast<std::size_t>(desc->llMemLength)));
    const HRESULT result = segment->QueryInterface(iid, object);
    // The caller's reference comes from QueryInterface; this gives up the one from new, so an
    // unsupported iid destroys the segment here.
    segment->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE ReleaseObjectByUnknown(IUnknown* object) override {
    // The loader keeps no segments, so nothing is released; the result only tells whether the
    // object is one.
    return SegmentOf(object) != nullptr ? S_OK : S_FALSE;
  }

 protected:
  void* Query(REFIID iid) override {
    return iid == IID_IDirectMusicLoader8 ? static_cast<IDirectMusicLoader8*>(this) : nullptr;
  }
};

class DirectMusic final : public ComObject<IDirectMusic8> {
 public:
  HRESULT STDMETHODCALLTYPE EnumPort(DWORD index, DMUS_PORTCAPS* caps) override {
    if (caps == nullptr || caps->dwSize < sizeof(DMUS_PORTCAPS)) return E_INVALIDARG;
    if (index > 0) return S_FALSE;
    // Saved because the clearing below wipes it; a caller's larger size is handed back unchanged.
    const DWORD size = caps->dwSize;
    *caps = DMUS_PORTCAPS{};
    caps->dwSize = size;
    caps->dwClass = DMUS_PC_OUTPUTCLASS;
    caps->dwMaxChannelGroups = 1000;
    caps->dwMaxVoices = 64;
    caps->dwMaxAudioChannels = 2;
    // Copies 34 units, terminator included, into the 128 available. This is a copy of bytes, so
    // WCHAR must be as wide as char16_t.
    std::memcpy(caps->wszDescription, kPortName, sizeof kPortName);
    return S_OK;
  }

 protected:
  void* Query(REFIID iid) override {
    return iid == IID_IDirectMusic || iid == IID_IDirectMusic8 ? static_cast<IDirectMusic8*>(this) : nullptr;
  }
};

// Hundredths of a decibel as a gain of at most 1.
float GainOfVolume(LONG volume) {
  // 2000 is 100 steps per decibel times the 20 of an amplitude ratio: -2000 gives 0.1, -600 about
  // 0.5, and 600 about 2, which is capped to 1.
  const float gain = std::pow(10.0f, static_cast<float>(volume) / 2000.0f);
  return gain < 1.0f ? gain : 1.0f;
}

// A non-null sound_ also serves as the mark that InitAudio has succeeded.
class Performance final : public ComObject<IDirectMusicPerformance8> {
 public:
  ~Performance() override { CloseDown(); }
  HRESULT STDMETHODCALLTYPE InitAudio(IDirectMusic8** music, IDirectSound** sound, HWND, DWORD pathType, DWORD,
                                      DWORD, DMUS_AUDIOPARAMS* params) override {
    if (sound_ != nullptr) return DMUS_E_ALREADY_INITED;
    if (pathType != DMUS_APATH_SHARED_STEREOPLUSREVERB && pathType != DMUS_APATH_DYNAMIC_STEREO && pathType != 0)
      return E_INVALIDARG;
    if (params != nullptr && params->dwSize != sizeof(DMUS_AUDIOPARAMS)) return E_INVALIDARG;
    if (FAILED(DirectSoundCreate(nullptr, &sound_, nullptr))) return DSERR_NODRIVER;
    if (FAILED(sound_->Initialize(nullptr))) {
      sound_->Release();
      // Back to null, so that a later InitAudio can try again.
      sound_ = nullptr;
      return DSERR_NODRIVER;
    }
    // A synthesiser that fails to open does not fail InitAudio: the caller still gets its sound
    // output, and only PlaySegmentEx refuses.
    synthOpen_ = GGS4OpenDevice(0, nullptr) == 0;
    if (music != nullptr) *music = new DirectMusic;
    if (sound != nullptr) {
      // The caller's own reference keeps the sound object alive after CloseDown releases this one.
      sound_->AddRef();
      *sound = sound_;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PlaySegmentEx(IUnknown* source, const WCHAR*, IUnknown*, DWORD, LONGLONG, void**,
                                          IUnknown*, IUnknown*) override {
    if (sound_ == nullptr) return DMUS_E_NOT_INIT;
    Segment* segment = SegmentOf(source);
    if (segment == nullptr) return E_INVALIDARG;
    if (!synthOpen_) return DMUS_E_NOT_INIT;
    // A segment the caller did not download is downloaded on its first play.
    if (!segment->Downloaded() && FAILED(segment->Download(this))) return DMUS_E_UNSUPPORTED_STREAM;
    return GGS4Play(segment->Loops() ? GGS4_PLAY_LOOP : 0, segment->ListId(), 0, 0, 0) == 0 ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE Stop(IDirectMusicSegment8* segment, void*, LONG, DWORD) override {
    if (sound_ == nullptr) return DMUS_E_NOT_INIT;
    Segment* s = SegmentOf(segment);
    // With null, only a playing segment is stopped and a song from another list goes on. A given
    // segment is stopped only if it is the current one; otherwise nothing happens and the result
    // is still S_OK.
    if (segment == nullptr ? PlaysASegment() : (s != nullptr && Midi_CurrentListId() == s->ListId())) GGS4Stop(0);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IsPlaying(IDirectMusicSegment8* segment, void*) override {
    if (sound_ == nullptr) return DMUS_E_NOT_INIT;
    Segment* s = SegmentOf(segment);
    if (s == nullptr) return E_INVALIDARG;
    GGS4PLAYERSTATUS status{};
    // The player's state alone is not enough, since it may be playing another segment or song.
    const bool playing = GGS4GetPlayerStatus(&status, sizeof status) == 0 && status.State == GGS4_STATE_PLAY &&
                         Midi_CurrentListId() == s->ListId();
    return playing ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE SetGlobalParam(REFGUID param, const void* data, DWORD bytes) override {
    if (!(param == GUID_PerfMasterVolume)) return E_NOTIMPL;
    if (data == nullptr || bytes < sizeof(LONG)) return E_POINTER;
    // The volume is kept as given and only the gain is capped, so GetGlobalParam returns 600 after
    // 600 was set.
    std::memcpy(&masterVolume_, data, sizeof(LONG));
    Midi_SetOutputGain(GainOfVolume(masterVolume_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetGlobalParam(REFGUID param, void* data, DWORD bytes) override {
    if (!(param == GUID_PerfMasterVolume)) return E_NOTIMPL;
    if (data == nullptr || bytes < sizeof(LONG)) return E_POINTER;
    std::memcpy(data, &masterVolume_, sizeof(LONG));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CloseDown() override {
    if (sound_ == nullptr) return S_OK;
    if (synthOpen_ && PlaysASegment()) GGS4Stop(0);
    // The gain belongs to the shared output, so it goes back to full for whatever plays next.
    Midi_SetOutputGain(1.0f);
    sound_->Release();
    sound_ = nullptr;
    synthOpen_ = false;
    return S_OK;
  }

 protected:
  void* Query(REFIID iid) override {
    return iid == IID_IDirectMusicPerformance8 ? static_cast<IDirectMusicPerformance8*>(this) : nullptr;
  }

 private:
  IDirectSound* sound_ = nullptr;
  bool synthOpen_ = false;
  LONG masterVolume_ = 0;
};

}  // namespace

// Converted to IUnknown before becoming void*, so that the receiver can cast the pointer straight
// back to IUnknown.
void* DMusic_CreateLoader() { return static_cast<IUnknown*>(new Loader); }
void* DMusic_CreatePerformance() { return static_cast<IUnknown*>(new Performance); }
void* DMusic_CreateDirectMusic() { return static_cast<IUnknown*>(new DirectMusic); }

int DMusic_LiveSegments() { return g_LiveSegments.load(); }
