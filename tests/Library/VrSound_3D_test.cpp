#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/wasapi/Wasapi.h"
#include "Source/Library/Main/VrSound_Internal.h"
#include "Source/Library/Main/Windows/VrSoundWin.h"
#include "tests/fixtures/HeldSoundOutput.h"
#include "tools/WaveFiles.h"

using namespace ViRer;

namespace {

// The module on a held output, its mixer pulled by the test in 16-bit
// stereo at 44100 Hz.
class Sound3DTest : public HeldSoundOutputTest {
 protected:
  // A mono 16-bit sound of constant samples, loaded with the 3D flag.
  static int Load3DSound(int samples) {
    const Bytes wave = WaveFile({WaveChunk("fmt ", WaveFmtBody(1, 1, 44100, 16)),
                                 WaveChunk("data", PcmBytes16(std::vector<std::int16_t>(samples, 8000)))});
    SOUND_LOAD_PARAMS p;
    InitSoundLoadParams(&p);
    p.Is3DSound = 1;
    return LoadSoundMemImageWithParams(&p, 1, -1, wave.data(), static_cast<int>(wave.size()), 1, -1, 0, 0);
  }
};

}  // namespace

TEST_F(Sound3DTest, SimpleModelVolumeAndPan) {
  const int h = Load3DSound(100);
  ASSERT_NE(h, -1);
  SOUNDBUFFER* b = &GetSoundRecord(h)->Buffer[0];
  ASSERT_EQ(b->Is3DSound, 1);
  EXPECT_FLOAT_EQ(b->Radius3D, 14.0f);
  EXPECT_FLOAT_EQ(b->InnerRadius3D, 2.0f);
  const float side = 1.0f - (3.14159265f - 2.6179940f) / (5.7595868f - 2.6179940f) * 0.25f;
  struct Case { float x, y, z, radius, volume, pan; } cases[] = {
      {0, 0, 7, 14, 0.5f, 0.0f},                          // half the radius ahead
      {0, 0, 14, 14, 0.0f, 0.0f},                         // at the radius: silent
      {0, 0, 30, 14, 0.0f, 0.0f},                         // beyond it
      {0, 0, 1, 14, 1.0f - 1.0f / 14, 0.0f},              // ahead: the inner volume
      {0, 0, -1, 14, 0.75f * (1.0f - 1.0f / 14), 0.0f},   // behind: the outer volume
      {1, 0, 0, 14, side * (1.0f - 1.0f / 14), 0.8f},     // right
      {-1, 0, 0, 14, side * (1.0f - 1.0f / 14), -0.8f},   // left
      {0, 0, 0, 14, side, 0.0f},                          // at the listener: no direction
  };
  for (const Case& c : cases) {
    const float position[3] = {c.x, c.y, c.z};
    ASSERT_EQ(SetSoundBuffer3DRadius(b, c.radius), 0);
    ASSERT_EQ(SetSoundBuffer3DPosition(b, position), 0);
    ASSERT_EQ(UpdateSoundBuffer3D(b, 1), 0);
    EXPECT_NEAR(b->Volume3DFactor, c.volume, 1e-5) << c.x << " " << c.z;
    EXPECT_NEAR(b->Pan3DFactor, c.pan, 1e-6) << c.x << " " << c.z;
    EXPECT_EQ(b->Dirty3D, 0);
  }
  // A change under 0.001 in every component leaves even the dirty flag.
  const float near[3] = {0.0005f, 0.0f, 0.0f};
  ASSERT_EQ(SetSoundBuffer3DPosition(b, near), 0);
  EXPECT_EQ(b->Dirty3D, 0);
  // A buffer that is not 3D refuses the setters.
  SOUNDBUFFER plain{};
  EXPECT_EQ(SetSoundBuffer3DPosition(&plain, near), -1);
  EXPECT_EQ(SetSoundBuffer3DRadius(&plain, 3.0f), -1);
  EXPECT_EQ(UpdateSoundBuffer3D(&plain, 1), -1);
  FreeHandle(h);
}

TEST_F(Sound3DTest, PlaceSetWhileStoppedTakesEffectAtThePlay) {
  const int h = Load3DSound(44100);
  ASSERT_NE(h, -1);
  SOUND_HANDLE_DATA* s = GetSoundRecord(h);
  SOUNDBUFFER* b = &s->Buffer[0];
  const float right[3] = {5.0f, 0.0f, 0.0f};
  ASSERT_EQ(SetSoundBuffer3DPosition(b, right), 0);
  EXPECT_EQ(b->Dirty3D, 1);
  EXPECT_FLOAT_EQ(b->Pan3DFactor, 0.0f);  // not yet
  // The handle's place goes to the buffer at the play.
  s->Position3D[0] = 5.0f;
  s->Radius3D = 14.0f;
  ASSERT_EQ(PlaySoundHandle(h, DX_PLAYTYPE_BACK), 0);
  EXPECT_EQ(b->Dirty3D, 0);
  EXPECT_FLOAT_EQ(b->Pan3DFactor, 0.8f);
  // The placed level reaches the mixer: both sides at the distance's level
  // (a place on the right lowers neither side).
  std::vector<std::int16_t> out(2 * 2000);
  ASSERT_EQ(MixPlayingSoundBuffers(out.data(), out.data() + 1, 4, 2000), 0);
  double left = 0, rightSide = 0;
  for (size_t i = 0; i < out.size(); i += 2) left += std::abs(out[i]), rightSide += std::abs(out[i + 1]);
  EXPECT_GT(left, 0.0);
  EXPECT_LT(left, 8000.0 * 2000);
  EXPECT_EQ(rightSide, left);
  FreeHandle(h);
}

namespace {

// The simple model written from its formulas: the placement's volume and
// pan factors, the 3D level, the fold with the buffer's pan, and the
// mixer's two factors of the folded level and pan.
struct SimpleModel {
  float volume3D, pan3D, volumeFactor, panFactor;
};

SimpleModel SimpleModelOf(float x, float y, float z, float radius, int volume, int pan) {
  const float dist = std::max(std::sqrt(x * x + y * y + z * z), 1e-13f);
  const float a = radius < dist ? 0.0f : 1.0f - dist / radius;
  const float angle = 2.0f * std::acos(z / dist);
  const float inner = 2.6179940f, outer = 5.7595868f;
  const float cone = angle < inner ? 1.0f : angle > outer ? 0.75f : 1.0f + (angle - inner) / (outer - inner) * -0.25f;
  float p = x / dist;
  p = p > 0.8f ? 0.8f : p < -0.8f ? -0.8f : p;
  double c = std::pow(10.0, volume / 2000.0);
  if (p < 0) c *= 1.0 + p;
  const double gain = cone * a * c;
  int level = gain <= 0 ? -10000 : static_cast<int>(std::trunc(2000.0 * std::log10(gain)));
  level = std::clamp(level, -10000, 0);
  const int t = pan >= 0 ? 10000 - pan : 10000, u = pan < 0 ? 10000 + pan : 10000;
  const int l = t * (level + 10000) / 10000, r = u * (level + 10000) / 10000;
  int foldedPan = 0, foldedLevel = l - 10000;
  if (l > r) foldedPan = -10000 - static_cast<int>(-10000.0f / static_cast<float>(l) * static_cast<float>(r));
  if (l < r) foldedPan = 10000 - static_cast<int>(10000.0f / static_cast<float>(r) * static_cast<float>(l)), foldedLevel = r - 10000;
  const float v = foldedLevel >= -9999 ? static_cast<float>(std::pow(10.0, foldedLevel / 2000.0)) : 0.0f;
  float f = 0.0f;
  if (foldedPan <= -10000) f = -1.0f;
  else if (foldedPan >= 10000) f = 1.0f;
  else if (foldedPan != 0) f = std::copysign(static_cast<float>(1.0 - std::pow(10.0, -std::abs(foldedPan) / 2000.0)), static_cast<float>(foldedPan));
  return {cone * a, p, v, f};
}

}  // namespace

// The own mixer's factors of a placed buffer against the model: ahead at
// half the radius, behind, left and right, with the buffer's own volume
// and pan folded in.
TEST_F(Sound3DTest, PlacedLevelFollowsTheSimpleModelIntoTheMixersFactors) {
  const int h = Load3DSound(100);
  ASSERT_NE(h, -1);
  SOUNDBUFFER* b = &GetSoundRecord(h)->Buffer[0];
  const struct Case {
    const char* name;
    float x, y, z;
    int volume, pan;
  } cases[] = {
      {"ahead at 7 of 14", 0, 0, 7, 0, 0},     {"behind", 0, 0, -7, 0, 0},          {"left", -7, 0, 0, 0, 0},
      {"right", 7, 0, 0, 0, 0},                {"left, quieter", -3, 0, 4, -1200, 0}, {"right, panned left", 5, 0, 1, 0, -3000},
      {"left, panned right", -4, 0, -2, -500, 2500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float position[3] = {c.x, c.y, c.z};
    ASSERT_EQ(SetSoundBufferVolumeAll(b, c.volume), 0);
    ASSERT_EQ(SetSoundBufferPan(b, c.pan), 0);
    ASSERT_EQ(SetSoundBuffer3DPosition(b, position), 0);
    ASSERT_EQ(UpdateSoundBuffer3D(b, 1), 0);
    const SimpleModel m = SimpleModelOf(c.x, c.y, c.z, 14.0f, c.volume, c.pan);
    EXPECT_NEAR(b->Volume3DFactor, m.volume3D, 1e-6);
    EXPECT_NEAR(b->Pan3DFactor, m.pan3D, 1e-6);
    EXPECT_FLOAT_EQ(b->VolumeFactor, m.volumeFactor);
    EXPECT_FLOAT_EQ(b->PanFactor, m.panFactor);
  }
  // Distance 7 of radius 14 straight ahead: a = 0.5, level trunc(2000 log10 0.5).
  const float ahead[3] = {0, 0, 7};
  ASSERT_EQ(SetSoundBufferVolumeAll(b, 0), 0);
  ASSERT_EQ(SetSoundBufferPan(b, 0), 0);
  ASSERT_EQ(SetSoundBuffer3DPosition(b, ahead), 0);
  ASSERT_EQ(UpdateSoundBuffer3D(b, 1), 0);
  EXPECT_FLOAT_EQ(b->Volume3DFactor, 0.5f);
  EXPECT_EQ(Sound3DLevel(b), -602);
  EXPECT_FLOAT_EQ(b->PanFactor, 0.0f);
  FreeHandle(h);
}

TEST_F(Sound3DTest, ReverbIdleAnswersNoOutsideXAudio2) {
  const int h = Load3DSound(100);
  ASSERT_NE(h, -1);
  EXPECT_EQ(ProcessSoundBufferReverbIdle(&GetSoundRecord(h)->Buffer[0]), -1);
  EXPECT_EQ(ProcessPlayed3DSounds(), 0);
  FreeHandle(h);
}

TEST_F(Sound3DTest, LibraryBgmSoundIsStoppedAndDeleted) {
  EXPECT_EQ(ProcessMusicHandles(), 0);  // no Music handle
  for (int atEnd = 0; atEnd < 2; ++atEnd) {
    const int h = Load3DSound(44100);
    ASSERT_NE(h, -1);
    ASSERT_EQ(PlaySoundHandle(h, DX_PLAYTYPE_LOOP), 0);
    SoundSysData.Music.LibraryBgmHandle = h;
    SoundSysData.Music.LibraryBgmKind = 1;
    EXPECT_EQ(atEnd ? DeleteLibraryBgmHandle() : StopMusicHandle(0), 0);
    EXPECT_EQ(SoundSysData.Music.LibraryBgmHandle, 0);
    EXPECT_EQ(GetSoundRecord(h), nullptr);
  }
  EXPECT_EQ(StopMusicHandle(12345), -1);  // no such Music handle
  EXPECT_EQ(DeleteLibraryBgmHandle(), 0);
}
