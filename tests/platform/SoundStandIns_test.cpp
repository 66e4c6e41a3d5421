#include <gtest/gtest.h>

#include <thread>

#include "platform/dsound/DSound.h"
#include "platform/nosound/NoSound.h"
#include "platform/wasapi/Wasapi.h"

namespace {

struct CountingClient final : IMMNotificationClient {
  HRESULT QueryInterface(REFIID, void** o) override {
    *o = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT OnDeviceStateChanged(const WCHAR*, DWORD) override { return S_OK; }
  HRESULT OnDeviceAdded(const WCHAR*) override { return S_OK; }
  HRESULT OnDeviceRemoved(const WCHAR*) override { return S_OK; }
  HRESULT OnDefaultDeviceChanged(EDataFlow, ERole, const WCHAR*) override {
    ++changes;
    return S_OK;
  }
  HRESULT OnPropertyValueChanged(const WCHAR*, const void*) override { return S_OK; }
  ULONG refs = 1;
  int changes = 0;
};

}  // namespace

TEST(WasapiStandIn, SharedClientOverTheSdlQueue) {
  IMMDeviceEnumerator* e = nullptr;
  ASSERT_EQ(CreateMMDeviceEnumerator(&e), S_OK);
  CountingClient client;
  e->RegisterEndpointNotificationCallback(&client);
  MMDevice_NotifyDefaultDeviceChanged(eRender, eConsole);
  EXPECT_EQ(client.changes, 1);
  EXPECT_EQ(e->UnregisterEndpointNotificationCallback(&client), S_OK);
  EXPECT_EQ(client.refs, 1u);
  IMMDevice* d = nullptr;
  MMDevice_SetNoDevice(1);
  EXPECT_TRUE(FAILED(e->GetDefaultAudioEndpoint(eRender, eConsole, &d)));
  MMDevice_SetNoDevice(0);
  ASSERT_EQ(e->GetDefaultAudioEndpoint(eRender, eConsole, &d), S_OK);
  void* object = nullptr;
  ASSERT_EQ(d->Activate(IID_IAudioClient, CLSCTX_ALL, nullptr, &object), S_OK);
  auto* c = static_cast<IAudioClient*>(object);
  WAVEFORMATEX* mix = nullptr;
  ASSERT_EQ(c->GetMixFormat(&mix), S_OK);
  EXPECT_EQ(mix->wFormatTag, WAVE_FORMAT_EXTENSIBLE);
  EXPECT_EQ(reinterpret_cast<WAVEFORMATEXTENSIBLE*>(mix)->SubFormat, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT);
  ASSERT_EQ(c->Initialize(AUDCLNT_SHAREMODE_SHARED, 0, 100000, 0, mix, nullptr), S_OK);
  UINT32 size = 0, padding = 0;
  c->GetBufferSize(&size);
  EXPECT_GE(size, mix->nSamplesPerSec / 100);
  AudioClient_SetHeld(1);
  c->GetCurrentPadding(&padding);
  EXPECT_EQ(padding, size);
  void* clock = nullptr;
  ASSERT_EQ(c->GetService(IID_IAudioClock, &clock), S_OK);
  UINT64 position = 0;
  EXPECT_TRUE(FAILED(static_cast<IAudioClock*>(clock)->GetPosition(&position, nullptr)));
  AudioClient_SetHeld(0);
  EXPECT_EQ(static_cast<IAudioClock*>(clock)->GetPosition(&position, nullptr), S_OK);
  CoTaskMemFree(mix);
  static_cast<IAudioClock*>(clock)->Release();
  c->Release();
  d->Release();
  e->Release();
}

TEST(DirectSoundStandIn, BufferPlaysToItsEndAndLocksWrap) {
  IDirectSound* ds = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), S_OK);
  ASSERT_EQ(ds->Initialize(nullptr), S_OK);
  WAVEFORMATEX f{1, 1, 48000, 96000, 2, 16, 0};
  DSBUFFERDESC desc{36, DSBCAPS_CTRLVOLUME, 960, 0, &f};  // 10 ms
  IDirectSoundBuffer* b = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), S_OK);
  void *p1, *p2;
  DWORD n1, n2;
  ASSERT_EQ(b->Lock(900, 100, &p1, &n1, &p2, &n2, 0), S_OK);
  EXPECT_EQ(n1, 60u);
  EXPECT_EQ(n2, 40u);
  b->Unlock(p1, n1, p2, n2);
  ASSERT_EQ(b->Play(0, 0, 0), S_OK);
  DWORD status = 0;
  for (int i = 0; i < 200 && (b->GetStatus(&status), status & DSBSTATUS_PLAYING); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(status & DSBSTATUS_PLAYING, 0u);
  WAVEFORMATEX bad{1, 2, 48000, 0, 3, 16, 0};
  desc.lpwfxFormat = &bad;
  IDirectSoundBuffer* refused = nullptr;
  EXPECT_TRUE(FAILED(ds->CreateSoundBuffer(&desc, &refused, nullptr)));
  b->Release();
  ds->Release();
  DirectSound_SetUnavailable(1);
  EXPECT_TRUE(FAILED(DirectSoundCreate(nullptr, &ds, nullptr)));
  DirectSound_SetUnavailable(0);
}

TEST(NoSoundStandIns, ReportNotAvailable) {
  void* object = reinterpret_cast<void*>(1);
  EXPECT_TRUE(FAILED(DirectMusicCreateLoader(&object)));
  EXPECT_EQ(object, nullptr);
  EXPECT_NE(WaveOut_Open(&object), 0u);
  EXPECT_EQ(Asio_CountDrivers(), 0);
}
