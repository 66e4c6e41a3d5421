// 3D sound of sound buffers: the emitter set up with a 3D buffer, the
// position, radius and velocity setters, and the update that turns a place
// relative to the listener into a volume and a pan.  DirectSound and the own
// mixer use the simple model below; XAudio2 does the calculation itself
// (VrSoundWin_XAudio2).
#include <cmath>
#include <cstring>

#include "Source/Library/Main/VrSound_Internal.h"
#include "Source/Library/Main/Windows/VrSoundWin.h"

namespace ViRer {

namespace {

// Smaller changes are dropped. The stored value then stays as it was, so slow moves add up: after
// three steps of 0.0004 the difference is 0.0012 and the third one gets through.
constexpr float kChange = 0.001f;

// Each point pairs a distance, as a share of the radius, with a factor. This straight line from 1
// to 0 is the falloff that SimpleModel works out by itself. Emitters keep pointers to these
// tables, so the tables must outlive every buffer.
constexpr SOUND_3D_CURVE_POINT kVolumeCurve[] = {{0.0f, 1.0f}, {1.0f, 0.0f}};
constexpr SOUND_3D_CURVE_POINT kLfeCurve[] = {{0.0f, 1.0f}, {0.25f, 0.0f}, {1.0f, 0.0f}};
constexpr SOUND_3D_CURVE_POINT kReverbCurve[] = {{0.0f, 0.5f}, {0.75f, 1.0f}, {1.0f, 0.0f}};

bool Differs(const float* stored, const float* value, int count) {
  for (int i = 0; i < count; ++i)
    if (std::fabs(stored[i] - value[i]) >= kChange) return true;
  return false;
}

void Set3(float* to, float x, float y, float z) {
  to[0] = x;
  to[1] = y;
  to[2] = z;
}

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void DefaultEmitter(SOUNDBUFFER* b) {
  b->EmitterCone = SOUND_3D_CONE{0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
  SOUND_3D_EMITTER& e = b->Emitter;
  e = SOUND_3D_EMITTER{};
  Set3(e.OrientFront, 0.0f, 0.0f, 1.0f);
  Set3(e.OrientTop, 0.0f, 1.0f, 0.0f);
  e.InnerRadius = 2.0f;
  e.InnerRadiusAngle = 0.7853982f;
  e.ChannelCount = b->Format.nChannels;
  e.ChannelRadius = 0.1f;
  std::memset(b->ChannelAzimuths, 0, sizeof(b->ChannelAzimuths));
  e.VolumeCurve = {kVolumeCurve, 2};
  e.LFECurve = {kLfeCurve, 3};
  e.ReverbCurve = {kReverbCurve, 3};
  e.CurveDistanceScaler = 14.0f;
  e.DopplerScaler = 1.0f;
}

// The buffer's own 3D fields from its emitter.
void FieldsFromEmitter(SOUNDBUFFER* b) {
  // The place is held twice, in these fields for the simple model and in the emitter. The setters
  // write both, so a new setter has to do the same.
  const SOUND_3D_EMITTER& e = b->Emitter;
  std::memcpy(b->Position3D, e.Position, sizeof(b->Position3D));
  std::memcpy(b->Front3D, e.OrientFront, sizeof(b->Front3D));
  std::memcpy(b->Top3D, e.OrientTop, sizeof(b->Top3D));
  std::memcpy(b->Velocity3D, e.Velocity, sizeof(b->Velocity3D));
  b->ConeInnerAngle = b->EmitterCone.InnerAngle;
  b->ConeOuterAngle = b->EmitterCone.OuterAngle;
  b->ConeInnerVolume = b->EmitterCone.InnerVolume;
  b->ConeOuterVolume = b->EmitterCone.OuterVolume;
  b->Radius3D = e.CurveDistanceScaler;
  b->InnerRadius3D = e.InnerRadius;
}

// A played buffer takes a changed place now; a stopped one at its next play.
int ApplyIfPlaying(SOUNDBUFFER* b) {
  if (b->Valid && IsSoundBufferPlaying(b) == 1) UpdateSoundBuffer3D(b, 0);
  return 0;
}

// Inner volume inside the inner angle, outer volume beyond the outer one, a straight line between.
// With the default listener a sound at the side has angle 3.14 and gets 1.0 - 0.167 * 0.25 =
// 0.958; one straight behind has 6.28 and gets 0.75.
float ConeFactor(const SOUND_3D_LISTENER& l, float angle) {
  if (angle < l.ConeInnerAngle) return l.ConeInnerVolume;
  if (angle > l.ConeOuterAngle) return l.ConeOuterVolume;
  return l.ConeInnerVolume +
         (angle - l.ConeInnerAngle) / (l.ConeOuterAngle - l.ConeInnerAngle) * (l.ConeOuterVolume - l.ConeInnerVolume);
}

// The simple model: distance and direction from the listener become the
// buffer's 3D volume and pan factors.
void SimpleModel(SOUNDBUFFER* b) {
  const SOUND_3D_LISTENER& l = SoundSysData.Listener;
  float d[3] = {b->Position3D[0] - l.Position[0], b->Position3D[1] - l.Position[1], b->Position3D[2] - l.Position[2]};
  float distance = std::sqrt(Dot(d, d));
  // Keeps the divisions below from 0 when buffer and listener share a place; the direction is then
  // all zeros and the pan 0.
  if (distance < 1e-13f) distance = 1e-13f;
  // Distance 7 at a radius of 14 gives 0.5. A radius of 0 takes the first branch and is not
  // divided by.
  const float attenuation = b->Radius3D < distance ? 0.0f : 1.0f - distance / b->Radius3D;
  const float u[3] = {d[0] / distance, d[1] / distance, d[2] / distance};
  // Rounding can leave the cosine just outside -1..1, where acos has no value.
  float cosine = Dot(l.Front, u);
  cosine = cosine < -1.0f ? -1.0f : cosine > 1.0f ? 1.0f : cosine;
  // Doubled because the cone angles are full widths, while acos gives the angle to one side of the
  // front.
  const float angle = 2.0f * std::acos(cosine);
  b->Volume3DFactor = ConeFactor(l, angle) * attenuation;
  float pan = Dot(l.Right, u);
  // The limit of 0.8 keeps 1.0 - f above 0 for the logarithm in Sound3DPan.
  b->Pan3DFactor = pan > 0.8f ? 0.8f : pan < -0.8f ? -0.8f : pan;
}

bool XAudio2Output() { return SoundSysData.Output.XAudio2InUse != 0; }

}  // namespace

void InitSound3DListener(SOUND_3D_LISTENER* l) {
  *l = SOUND_3D_LISTENER{};
  Set3(l->Front, 0.0f, 0.0f, 1.0f);
  Set3(l->Right, 1.0f, 0.0f, 0.0f);
  l->ConeInnerAngle = 2.6179940f;
  l->ConeOuterAngle = 5.7595868f;
  l->ConeInnerVolume = 1.0f;
  l->ConeOuterVolume = 0.75f;
}

int Setup3DEmitter(SOUNDBUFFER* b, SOUNDBUFFER* source, int is3D) {
  if (!is3D) return 0;
  if (source != nullptr) {
    b->EmitterCone = source->EmitterCone;
    b->Emitter = source->Emitter;
    std::memcpy(b->ChannelAzimuths, source->ChannelAzimuths, sizeof(b->ChannelAzimuths));
  } else {
    DefaultEmitter(b);
  }
  // The copied emitter still points at the cone and azimuths inside source. Without these two
  // lines the new buffer would go on using the source's memory, even after the source is gone.
  b->Emitter.Cone = &b->EmitterCone;
  b->Emitter.ChannelAzimuths = b->ChannelAzimuths;
  FieldsFromEmitter(b);
  return 0;
}

int SetSoundBuffer3DPosition(SOUNDBUFFER* b, const float position[3]) {
  if (!b->Is3DSound) return -1;
  if (!Differs(b->Position3D, position, 3)) return 0;
  std::memcpy(b->Position3D, position, sizeof(b->Position3D));
  std::memcpy(b->Emitter.Position, position, sizeof(b->Emitter.Position));
  b->Dirty3D = 1;
  return ApplyIfPlaying(b);
}

int SetSoundBuffer3DRadius(SOUNDBUFFER* b, float radius) {
  if (!b->Is3DSound) return -1;
  if (!Differs(&b->Radius3D, &radius, 1)) return 0;
  b->Radius3D = radius;
  b->Emitter.CurveDistanceScaler = radius;
  b->Dirty3D = 1;
  return ApplyIfPlaying(b);
}

int SetSoundBuffer3DVelocity(SOUNDBUFFER* b, const float velocity[3]) {
  if (!b->Is3DSound) return -1;
  if (!Differs(b->Velocity3D, velocity, 3)) return 0;
  std::memcpy(b->Velocity3D, velocity, sizeof(b->Velocity3D));
  std::memcpy(b->Emitter.Velocity, velocity, sizeof(b->Emitter.Velocity));
  b->Dirty3D = 1;
  return ApplyIfPlaying(b);
}

int UpdateSoundBuffer3D(SOUNDBUFFER* b, int force) {
  if (!b->Is3DSound || !b->Valid) return -1;
  if (!force && !b->Dirty3D) return 0;
  if (UpdateSoundBuffer3DPlatform(b) != 0) return -1;
  // Cleared only after success, so a failed update stays due and is tried again at the next call.
  b->Dirty3D = 0;
  return 0;
}

int UpdateSoundBuffer3DPlatform(SOUNDBUFFER* b) {
  switch (SoundSysData.Output.OutputKind) {
    case SOUND_OUTPUT_XAUDIO2: return UpdateSoundBuffer3DXAudio2(b);
    default:
      // The model has to run first: it stores the volume and pan factors from which
      // SoundBufferLevelAndPan then works out the level and pan.
      SimpleModel(b);
      return UpdateSoundBufferVolume(b);
  }
}

// The result is in hundredths of a decibel. A Volume[0] of -600 and a 3D factor of 0.5 give -600 -
// 602 = -1202. A gain of 0 has no logarithm, so it gets the floor of -10000 beforehand.
int Sound3DLevel(const SOUNDBUFFER* b) {
  const double gain = b->Volume3DFactor * std::pow(10.0, b->Volume[0] / 2000.0);
  if (gain <= 0.0) return -10000;
  const double level = std::trunc(100.0 * 20.0 * std::log10(gain));
  return level < -10000 ? -10000 : level > 0 ? 0 : static_cast<int>(level);
}

int Sound3DPan(const SOUNDBUFFER* b) {
  const double f = std::fabs(b->Pan3DFactor);
  // The inverse of the pan factor of a buffer's pan: the far side lowered
  // by as much as the factor says.
  const int placed = f == 0.0 ? 0 : static_cast<int>(std::trunc(-2000.0 * std::log10(1.0 - f)));
  // A factor of 0.5 is worth 602, so with a Pan of -100 the result is 502, and -702 for a factor
  // of -0.5.
  const int pan = b->Pan + (b->Pan3DFactor < 0.0f ? -placed : placed);
  return pan < -10000 ? -10000 : pan > 10000 ? 10000 : pan;
}

// Gives a stopped buffer's reverb 3000 ms to ring out. State 1 becomes 2 with the time noted once
// the buffer is found stopped, and 2 becomes 0 when the time is up. A result of 0 means there is
// still something to watch, -1 that there is not.
int ProcessSoundBufferReverbIdle(SOUNDBUFFER* b) {
  if (!XAudio2Output() || b->ReverbSubmixVoice == nullptr || b->ReverbState == 0) return -1;
  if (IsSoundBufferPlaying(b) == 1) return 0;
  const int now = static_cast<int>(GetTimeMilliSeconds());
  if (b->ReverbState == 1) {
    b->ReverbState = 2;
    b->ReverbStateTime = now;
    return 0;
  }
  LONGLONG elapsed = static_cast<LONGLONG>(now) - b->ReverbStateTime;
  // A reading below the start counts as a clock that wrapped at 0x7FFFFFFF: start 2147483000 and
  // now 500 give 1147 ms. LONGLONG keeps the sums from overflowing.
  if (now < b->ReverbStateTime) elapsed += 0x7FFFFFFF;
  if (elapsed < 3000) return 0;
  b->ReverbState = 0;
  DisableSoundBufferReverb(b);
  return -1;
}

}  // namespace ViRer
