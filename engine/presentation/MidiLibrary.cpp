/*
 * Loads the MIDI library at start-up, looks up its functions by name and opens the output device.
 * StartMidiLibrary acts only when setting byte 3 is 1; it fills the function table first and then
 * calls OpenMidiDevice, which goes through that table. If the library is absent, the player is
 * told in a message box, MidiAvailable becomes 0 and the table is not filled. Setting byte 6
 * chooses between two device numbers.
 */
#include "engine/presentation/MidiLibrary.h"

#include <iterator>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/TextUtil.h"
#include "engine/presentation/MidiPlayer.h"
#include "engine/base/EngineGlobals.h"
#include "platform/module/Module.h"
#include "platform/user/User.h"

FARPROC MidiLibraryFunctions[MIDI_ENTRY_COUNT] = {};
// GetProcAddress results are stored by position, so this order must match the indices used with
// MidiLibraryFunctions, such as MIDI_OPEN_DEVICE.
const char* const MidiLibraryEntryNames[MIDI_ENTRY_COUNT] = {"GGS4OpenDevice",
                                                             "GGS4Play",
                                                             "GGS4Stop",
                                                             "GGS4Pause",
                                                             "GGS4Restart",
                                                             "GGS4SetMasterTempo",
                                                             "GGS4SetMasterVolume",
                                                             "GGS4GetPlayerStatus",
                                                             "GGS4AddListFromMemory",
                                                             "GGS4DeleteListItem",
                                                             "GGS4ClearList",
                                                             "GGS4GetSmfInformation"};

namespace {

constexpr int kDeviceDefault = -1;
constexpr int kDeviceAlternative = -1100;
HMODULE g_MidiLibrary = nullptr;

}  // namespace

int MidiDeviceNumber(uint8_t settingByte6) { return settingByte6 == 0 ? kDeviceDefault : kDeviceAlternative; }

void OpenMidiDevice(uint8_t settingByte6) {
  // The entry is null until the library is loaded, and stays null if the library lacks that name.
  if (!MidiLibraryFunctions[MIDI_OPEN_DEVICE]) return;
  PlatformModule_As<GGS4OpenDeviceFunction>(MidiLibraryFunctions[MIDI_OPEN_DEVICE])(MidiDeviceNumber(settingByte6),
                                                                                    nullptr);
}

void StopMidiPlayback() { MidiPlayerStop(); }

void StartMidiLibrary(const std::string& exeFolder, const uint8_t* settingBytes) {
  if (settingBytes[3] != 1) return;
  // The handle is kept, so a further start reuses the loaded library and only looks up the
  // functions and opens the device again.
  if (!g_MidiLibrary) g_MidiLibrary = LoadLibraryW(Utf8ToWide(exeFolder + MIDI_LIBRARY_NAME));
  if (!g_MidiLibrary) {
    MessageBoxA(
        nullptr,
        GetMessageTextUtf8(
            u"実行ファイルの場所に「 GuruGuruSMF4.dll 」が見つかりませんでした。\r\nMIDI再生なしで起動します。"),
        GetMessageTextUtf8(u"初期化失敗"), MB_OKCANCEL);
    MidiAvailable = 0;
    return;
  }
  for (int i = 0; i < MIDI_ENTRY_COUNT; ++i)
    MidiLibraryFunctions[i] = GetProcAddress(g_MidiLibrary, MidiLibraryEntryNames[i]);
  GetMidiPlayer();
  OpenMidiDevice(settingBytes[6]);
}
