// Light handles: the module's table of light records, their creation with
// the default values, deletion, and the assignment of device slots to the
// enabled lights with the sending of their state.
#include <cmath>
#include <initializer_list>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"

namespace ViRer {

// One record set shared by every function here. Changes to lights only mark it dirty;
// ApplyLightsToDevice later turns the marks into device calls, so a setter that skips
// MarkLightsChanged would have no effect on the device.
LIGHT_SYSTEM_STATE g_LightSystem = {{}, 0, 0, 0, 0, -1, 0, 0, 0, 0, {}};

namespace {

constexpr const char* kSourceFile = "..\\..\\..\\..\\Source\\Library\\Main\\VrGraphics_Light";
constexpr int kCheckNumbers = 255;  // 0 to 254

// Returns -1 unless the handle has the light type, an index inside the table, a live record there
// and that record's check number. The check number is what tells a deleted light's handle from
// that of a newer light in the same entry.
int LightIndex(int handle) {
  if (handle < 0 || GetHandleType(handle) != LIGHT_HANDLE_TYPE) return -1;
  const int index = GetHandleIndex(handle);
  if (index >= LIGHT_HANDLE_MAX) return -1;
  const LIGHT_HANDLE_RECORD* record = g_LightSystem.Table[index];
  if (!record || record->CheckNumber != ((handle & HANDLE_CHECK_MASK) >> HANDLE_CHECK_SHIFT)) return -1;
  return index;
}

// Entries are handed out in rising order first, and NextFree does not drop on deletion. With
// NextFree at 5, a light freed from entry 2 leaves the next one going to entry 5; freed entries
// are searched for only once NextFree reaches LIGHT_HANDLE_MAX.
int FreeEntry() {
  if (g_LightSystem.NextFree < LIGHT_HANDLE_MAX) return g_LightSystem.NextFree;
  for (int i = 0; i < LIGHT_HANDLE_MAX; ++i)
    if (!g_LightSystem.Table[i]) return i;
  return -1;
}

void MarkLightsChanged() {
  g_LightSystem.Dirty = 1;
  g_DrawState.LightSetChanged = 1;
  g_DrawState.Changed = 1;
}

void SetDefaults(LIGHT_HANDLE_RECORD* light) {
  for (int i = 0; i < 4; ++i) {
    light->Diffuse[i] = light->Specular[i] = 1.0f;
    light->Ambient[i] = 0.33f;
  }
  light->Range = 2000.0f;
  light->Falloff = 1.0f;
  light->Attenuation[0] = 0.1f;
  light->Attenuation[1] = light->Attenuation[2] = 0.0f;
  light->SpotInner = light->SpotOuter = 2.0f;
  // No real slot equals -1, so a new light is always sent the first time AssignSlots reaches it.
  light->DeviceSlot = -1;
}

void FreeEntryAt(int index) {
  FreeTrackedMemory(g_LightSystem.Table[index]);
  g_LightSystem.Table[index] = nullptr;
  --g_LightSystem.Count;
  // UsedEnd is one past the last live entry and bounds the loops over the table. With lights in
  // entries 0 and 3 it is 4; freeing entry 3 skips the empty 2 and 1 and leaves it at 1.
  if (index == g_LightSystem.UsedEnd - 1) {
    while (g_LightSystem.UsedEnd > 0 && !g_LightSystem.Table[g_LightSystem.UsedEnd - 1]) --g_LightSystem.UsedEnd;
  }
  MarkLightsChanged();
}

LIGHT_PARAM DeviceParam(const LIGHT_HANDLE_RECORD& light) {
  LIGHT_PARAM param{};
  param.Type = light.Kind;
  for (int i = 0; i < 4; ++i) {
    param.Diffuse[i] = light.Diffuse[i];
    param.Specular[i] = light.Specular[i];
    param.Ambient[i] = light.Ambient[i];
  }
  param.Position = VECTOR{light.Position[0], light.Position[1], light.Position[2]};
  param.Direction = VECTOR{light.Direction[0], light.Direction[1], light.Direction[2]};
  param.Range = light.Range;
  param.Falloff = light.Falloff;
  param.Attenuation0 = light.Attenuation[0];
  param.Attenuation1 = light.Attenuation[1];
  param.Attenuation2 = light.Attenuation[2];
  param.Theta = light.SpotInner;
  param.Phi = light.SpotOuter;
  return param;
}

// Gives the enabled lights of one kind the next device slots, sending those
// whose slot or values changed.
void AssignSlots(int kind, int* count) {
  // The count runs on across the calls for each kind, so slots are dense over all kinds and stop
  // at 256.
  for (int i = 0; i < g_LightSystem.UsedEnd && *count < 256; ++i) {
    LIGHT_HANDLE_RECORD* light = g_LightSystem.Table[i];
    if (!light || !light->Enabled || light->Kind != kind) continue;
    const int slot = (*count)++;
    g_LightSystem.InUse[slot] = i;
    // A light that keeps its slot and values costs no device call. A light moved to another slot
    // must be resent even if unchanged, because the device keeps state by slot.
    if (light->DeviceSlot != slot || light->Changed || g_LightSystem.ForceAll) {
      const LIGHT_PARAM param = DeviceParam(*light);
      Graphics_Dispatch_SetLightState(slot, &param);
      Graphics_Dispatch_SetLightEnable(slot, 1);
    }
    light->DeviceSlot = slot;
    light->Changed = 0;
  }
}

}  // namespace

LIGHT_HANDLE_RECORD* GetLightRecord(int handle) {
  const int index = LightIndex(handle);
  return index < 0 ? nullptr : g_LightSystem.Table[index];
}

int CreateLightHandleRecord() {
  const int index = FreeEntry();
  if (index < 0) return -1;
  auto* light =
      static_cast<LIGHT_HANDLE_RECORD*>(AllocTrackedMemoryZero(sizeof(LIGHT_HANDLE_RECORD), kSourceFile, __LINE__));
  if (!light) {
    WriteLogUTF16LE(u"ライト用のメモリの確保に失敗しました\n");
    return -1;
  }
  SetDefaults(light);
  light->CheckNumber = g_LightSystem.NextCheckNumber;
  g_LightSystem.NextCheckNumber = (g_LightSystem.NextCheckNumber + 1) % kCheckNumbers;
  // Shifts bind tighter than the bitwise or, so type, check number and index land in separate
  // fields; LightIndex takes the same fields apart again.
  light->Handle = LIGHT_HANDLE_TYPE << HANDLE_TYPE_SHIFT | light->CheckNumber << HANDLE_CHECK_SHIFT | index;
  g_LightSystem.Table[index] = light;
  ++g_LightSystem.Count;
  if (index == g_LightSystem.NextFree) ++g_LightSystem.NextFree;
  if (index >= g_LightSystem.UsedEnd) g_LightSystem.UsedEnd = index + 1;
  light->Enabled = 1;
  light->Changed = 1;
  MarkLightsChanged();
  return light->Handle;
}

int CreateDirectionalLightHandle(float x, float y, float z) {
  const int handle = CreateLightHandleRecord();
  // A failed creation gives -1, which the lookup rejects as negative, so the null test below
  // covers that case too.
  LIGHT_HANDLE_RECORD* light = GetLightRecord(handle);
  if (!light) return -1;
  light->Kind = LIGHT_KIND_DIRECTIONAL;
  // A zero direction stays zero rather than becoming not-a-number.
  const float length = std::sqrt(x * x + y * y + z * z);
  // For the default light's 1, -1, 1 the length is about 1.732 and the scale 0.577, giving a
  // direction of 0.577, -0.577, 0.577.
  const float scale = length > 0.0f ? 1.0f / length : 0.0f;
  light->Direction[0] = x * scale;
  light->Direction[1] = y * scale;
  light->Direction[2] = z * scale;
  return handle;
}

int SetLightHandleEnable(int handle, int flag) {
  LIGHT_HANDLE_RECORD* light = GetLightRecord(handle);
  if (!light) return -1;
  light->Enabled = flag != 0;
  light->Changed = 1;
  MarkLightsChanged();
  return 0;
}

int DeleteLightHandle(int handle) {
  const int index = LightIndex(handle);
  if (index < 0) return -1;
  FreeEntryAt(index);
  return 0;
}

int DeleteAllLightHandles() {
  for (int i = g_LightSystem.UsedEnd - 1; i >= 0; --i) {
    const LIGHT_HANDLE_RECORD* light = g_LightSystem.Table[i];
    // The default light survives this call. Walking down to 0 from an index read once keeps the
    // loop unaffected by FreeEntryAt lowering UsedEnd.
    if (light && light->Handle != g_LightSystem.DefaultLight) FreeEntryAt(i);
  }
  return 0;
}

int SetLightingEnable(int flag) {
  // Stored inverted, so a zeroed state means lighting is on.
  g_LightSystem.LightingDisabled = flag == 0;
  Graphics_Dispatch_SetLighting(flag);
  MarkLightsChanged();
  return 0;
}

int ApplyLightsToDevice() {
  Graphics_Dispatch_SetLighting(!g_LightSystem.LightingDisabled);
  // The lighting switch above is sent on every call, while slots are worked out again only after a
  // change or a forced resend.
  if (!g_LightSystem.Dirty && !g_LightSystem.ForceAll) return 0;
  int count = 0;
  // The order decides who gets a slot when more than 256 lights are enabled: directional first,
  // then spot, then point.
  for (int kind : {LIGHT_KIND_DIRECTIONAL, LIGHT_KIND_SPOT, LIGHT_KIND_POINT}) AssignSlots(kind, &count);
  for (int i = 0; i < g_LightSystem.UsedEnd; ++i) {
    LIGHT_HANDLE_RECORD* light = g_LightSystem.Table[i];
    if (light && !light->Enabled) light->DeviceSlot = -1;
  }
  // Switches off slots used last time but not now. If three lights held slots 0 to 2 and the first
  // is deleted, the others move to 0 and 1 and are resent, and slot 2 is disabled here.
  for (int slot = count; slot < g_LightSystem.DeviceCount; ++slot) Graphics_Dispatch_SetLightEnable(slot, 0);
  g_LightSystem.DeviceCount = count;
  g_LightSystem.Dirty = g_LightSystem.ForceAll = 0;
  g_DrawState.Changed = 1;
  Graphics_Dispatch_SetLighting(!g_LightSystem.LightingDisabled);
  return 0;
}

void ResendLightsToDevice() {
  g_LightSystem.ForceAll = 1;
  MarkLightsChanged();
}

int InitializeLightHandles() {
  // Calling this again therefore frees the existing lights and starts over with just the default
  // one.
  TerminateLightHandles();
  g_LightSystem.DefaultLight = CreateDirectionalLightHandle(1.0f, -1.0f, 1.0f);
  return g_LightSystem.DefaultLight == -1 ? -1 : 0;
}

int TerminateLightHandles() {
  for (int i = 0; i < g_LightSystem.UsedEnd; ++i)
    if (g_LightSystem.Table[i]) FreeTrackedMemory(g_LightSystem.Table[i]);
  // The records must be freed before this, since the assignment wipes the only table of pointers
  // to them.
  g_LightSystem = LIGHT_SYSTEM_STATE{{}, 0, 0, 0, 0, -1, 0, 0, 0, 0, {}};
  return 0;
}

}  // namespace ViRer
