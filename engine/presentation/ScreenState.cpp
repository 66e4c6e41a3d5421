// The screen state: defaults, reset, destruction and its save part.  The
// save part is one list of fields walked by a writer and by a reader, so the
// two cannot drift apart; the reader takes a field only when the save's
// format has it and stops at the first one that does not fit.
#include "engine/presentation/ScreenState.h"

#include <algorithm>

#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/Windows/VrInputWin.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/Database.h"
#include "engine/data/GameSettings.h"
#include "engine/data/SaveParts.h"
#include "engine/data/SaveStream.h"
#include "engine/base/TextUtil.h"
#include "engine/presentation/TextCodes.h"
#include "engine/presentation/ScreenEffects.h"
#include "engine/base/LibraryCalls.h"
#include "engine/base/EngineGlobals.h"
#include "engine/interpreter/SystemValues.h"

namespace {

constexpr int32_t kSoundByFileName = -3;
constexpr int32_t kFileSlotsPerKind = 10;
constexpr int16_t kOldPadFormat = 96;
constexpr int16_t kFirstThreeByteCodeFormat = 125;
constexpr int32_t kKeepRouteBuildFirst = 22760;
constexpr int32_t kKeepRouteBuildLast = 22839;

// The number a playing sound of a kind is saved as: sounds played by file
// name take the last slots of their list and are saved as -3.
int32_t SavedSoundNumber(int32_t number, int32_t type) {
  // With 40 entries in the list, numbers 0 to 29 are saved as they are and 30 to 39 become -3,
  // since 40 - 10 = 30 is the first file slot.
  const int32_t entries = GetDatabaseEntryCount(SystemDatabase, type);
  // A type the system database does not have gives no list to compare with, so the sound counts as
  // one played by file name.
  if (type >= static_cast<int32_t>(SystemDatabase.Types.size())) return kSoundByFileName;
  return number < entries - kFileSlotsPerKind ? number : kSoundByFileName;
}

// Has the same member functions as SaveReader, so that VisitSavePart compiles with either. Since
// answers true for each format, so a written part holds every group. The references are non-const
// because the reader needs them; nothing here changes a field.
struct SaveWriter {
  SaveStream& stream;
  bool Since(int16_t) const { return true; }
  void OldFormatPad() {}
  void U8(uint8_t& v) { stream.WriteUInt8(v); }
  // Keeps the low byte: 200 is written as -56 and comes back as -56, so values saved this way must
  // lie within -128..127. The 16-bit form below narrows an int32_t in the same manner.
  void I8(int32_t& v) { stream.WriteInt8(static_cast<int8_t>(v)); }
  void I16(int16_t& v) { stream.WriteInt16(v); }
  void I16(int32_t& v) { stream.WriteInt16(static_cast<int16_t>(v)); }
  void I32(int32_t& v) { stream.WriteInt32(v); }
  void F32(float& v) { stream.WriteBytes(&v, sizeof v); }
  // The skipped fields hold their place in the file: the writer stores the current value, the
  // reader steps over it.
  void Skipped32(int32_t v) { stream.WriteInt32(v); }
  void SkippedF32(float v) { stream.WriteBytes(&v, sizeof v); }
  void Sound(int32_t& number, int32_t type) { stream.WriteInt32(SavedSoundNumber(number, type)); }
  void Text16(std::string& t) { stream.WriteText16(t); }
  void Text32(std::string& t) { stream.WriteText32(t); }
  void TextList(std::vector<std::string>& list) {
    stream.WriteInt32(static_cast<int32_t>(list.size()));
    for (const std::string& t : list) stream.WriteText32(t);
  }
  void IntList(std::vector<int32_t>& list) {
    stream.WriteInt32(static_cast<int32_t>(list.size()));
    for (int32_t v : list) stream.WriteInt32(v);
  }
};

// Each read is taken only while every earlier one fitted.
struct SaveReader {
  SaveStream& stream;
  bool ok = true;
  // Also false once a read has failed, so the later groups are passed over as a whole.
  bool Since(int16_t format) const { return ok && stream.formatNumber >= format; }
  // Runs the read unless an earlier one failed; false once one has.
  template <typename Read>
  bool Next(Read read) {
    // The short circuit keeps the stream where the first failure left it: once ok is false, the
    // read is not called again and the remaining fields keep their values.
    return ok && (ok = read());
  }
  // Saves up to format 96 have four extra bytes here. They must be consumed, or each field behind
  // them would be read four bytes too early.
  void OldFormatPad() {
    int32_t pad = 0;
    if (stream.formatNumber <= kOldPadFormat) Next([&] { return stream.ReadInt32(pad); });
  }
  void U8(uint8_t& v) {
    Next([&] { return stream.ReadUInt8(v); });
  }
  // Reads into a local of the stored width and widens it with its sign; a failed read leaves the
  // field as it was.
  void I8(int32_t& v) {
    int8_t b = 0;
    if (Next([&] { return stream.ReadInt8(b); })) v = b;
  }
  void I16(int16_t& v) {
    Next([&] { return stream.ReadInt16(v); });
  }
  void I16(int32_t& v) {
    int16_t h = 0;
    if (Next([&] { return stream.ReadInt16(h); })) v = h;
  }
  void I32(int32_t& v) {
    Next([&] { return stream.ReadInt32(v); });
  }
  void F32(float& v) {
    Next([&] { return stream.ReadBytes(&v, sizeof v); });
  }
  void Skipped32(int32_t) {
    int32_t ignored = 0;
    I32(ignored);
  }
  void SkippedF32(float) {
    float ignored = 0;
    F32(ignored);
  }
  // The type matters in writing alone. A sound saved as -3 comes back as -3, and its file name and
  // play values follow in the group of format 108.
  void Sound(int32_t& number, int32_t) { I32(number); }
  // Texts are kept as UTF-8 in memory, so those from a stream not marked utf8 are converted from
  // their code page first.
  void Converted(std::string& t, const std::string& read) {
    t = stream.utf8 ? read : std::string(CodePageToUtf8KeepBlocks(read));
  }
  void Text16(std::string& t) {
    std::string read;
    if (Next([&] { return stream.ReadText16(read); })) Converted(t, read);
  }
  void Text32(std::string& t) {
    std::string read;
    if (Next([&] { return stream.ReadText32(read); })) Converted(t, read);
  }
  // Counts are checked against the bytes left before anything is sized.
  void TextList(std::vector<std::string>& list) {
    int32_t count = 0;
    if (!Next([&] { return stream.ReadCount(count, 4); })) return;
    std::vector<std::string> read(count);
    for (std::string& t : read) Text32(t);
    // The list is replaced when all its elements have been read; one that breaks off halfway
    // leaves the old list whole.
    if (ok) list = std::move(read);
  }
  void IntList(std::vector<int32_t>& list) {
    int32_t count = 0;
    // An integer takes four bytes, so a count larger than the remaining data can hold is refused
    // before the vector is made.
    if (!Next([&] { return stream.ReadCount(count, 4); })) return;
    std::vector<int32_t> read(count);
    for (int32_t& v : read) I32(v);
    if (ok) list = std::move(read);
  }
};

// The fields of the save part in file order, each group behind the first
// format that has it.
template <typename Io>
void VisitSavePart(ScreenStateRecord& s, Io& io) {
  // The order of the calls below is the file layout itself. Moving a line, or changing its width,
  // makes existing saves unreadable; a new field belongs at the end, behind a Since with a new
  // format number.
  int32_t* sv = s.SystemValues.Values;
  std::string* texts = s.SystemValues.StringValues;
  io.U8(s.SavedBytes[0]);
  io.U8(s.SavedBytes[1]);
  io.I32(sv[29]);
  io.I32(s.ReservedInt);
  io.Sound(s.BgmNumber, 1);
  io.Sound(s.BgsNumber, 2);
  // The draw rate and the frame-skip mode are written but thrown away on reading, so a load leaves
  // the player's running mode alone.
  io.SkippedF32(s.DrawRate);
  io.Skipped32(CurrentFrameSkipMode);  // system value 33
  // The indexes stand in file order, not numeric order: 7 is stored after 19. The same holds for
  // the other index lists here.
  for (int k : {0, 1, 2, 3, 4, 17, 18, 19, 7}) io.I32(sv[k]);
  for (int16_t& v : s.Tone) io.I16(v);
  for (int16_t& v : s.ToneTarget) io.I16(v);
  for (int16_t& v : s.ToneStart) io.I16(v);
  io.I16(s.ToneFramesLeft);
  io.I16(s.ToneFramesTotal);
  for (int16_t& v : s.FlashColor) io.I16(v);
  io.I16(s.FlashCounter);
  io.I16(s.FlashDuration);
  for (int k : {8, 66, 67, 68, 61, 62, 63, 64, 65}) io.I32(sv[k]);
  io.U8(s.KeepMoving);
  io.I16(sv[36]);
  io.I32(sv[15]);
  io.I32(sv[16]);
  for (int k : {5, 6, 40, 41}) io.I16(sv[k]);
  for (int k : {9, 11, 10}) io.I32(sv[k]);
  io.I8(sv[14]);
  io.OldFormatPad();
  io.I32(s.ScrollLock);
  if (io.Since(98)) {
    io.I32(sv[21]);  // the text shadow offset
    io.I32(sv[73]);
  }
  if (io.Since(100)) {
    io.I32(s.TransitionSetting[0]);
    io.I32(s.TransitionSetting[1]);
    io.U8(s.TransitionSettingFlag);
    io.TextList(s.SavedTexts);
    io.IntList(s.MemberShadows);
    io.I32(sv[22]);  // the choice cursor's blend
    io.I32(s.KeySettingsExtra[0]);
    io.I32(s.KeySettingsExtra[1]);
    io.I32(sv[59]);
    io.I32(sv[60]);
  }
  if (io.Since(101)) {
    for (int slot = 0; slot < 3; ++slot) {
      io.I32(s.KeyConfigKeyboard[slot]);
      io.I32(s.KeyConfigPad[slot]);
    }
  }
  if (io.Since(102)) io.I16(sv[37]);
  if (io.Since(103)) {
    io.Text16(texts[26]);
    io.Text16(texts[27]);
  }
  if (io.Since(104)) io.I32(s.FrameCounter);
  if (io.Since(106))
    for (int k : {100, 101, 102}) io.I32(sv[k]);
  if (io.Since(108)) {
    io.Text16(s.BgmFileName);
    for (int32_t& v : s.BgmPlayValues) io.I32(v);
    io.Text16(s.BgsFileName);
    for (int32_t& v : s.BgsPlayValues) io.I32(v);
  }
  if (io.Since(109)) {
    io.Text16(s.TextGroup[0]);
    io.Text16(s.TextGroup[1]);
    io.U8(s.CursorVisible);
  }
  if (io.Since(110)) io.U8(s.PartyFollow);
  // Slot 4 is stored before slot 3, and the order must stay so.
  if (io.Since(119)) {
    io.Text16(s.TextGroup[2]);
    io.Text16(s.TextGroup[4]);
    io.Text16(s.TextGroup[3]);
  }
  // Each entry is a system value with the first format that stores it, and the rows must stay
  // sorted by format. A save of format 128 thus supplies values 49, 42, 50, 23 and 121 and stops
  // before 123.
  const struct {
    int16_t format;
    int k;
  } numbers[] = {{121, 49},  {122, 42},  {124, 50},  {126, 23},  {128, 121}, {129, 123}, {129, 125},
                 {130, 122}, {131, 127}, {132, 129}, {132, 130}, {132, 131}, {132, 132}};
  for (const auto& n : numbers)
    if (io.Since(n.format)) io.I32(sv[n.k]);
  if (io.Since(134)) io.I8(sv[134]);
  if (io.Since(136)) io.I8(sv[135]);
  if (io.Since(137)) {
    io.I32(s.ScrollMode);
    io.I32(s.EffectState);
    io.I32(s.FilterMode[0]);
    io.I32(s.FilterMode[1]);
    for (ScreenStateRecord::FilterPass& f : s.Filters) {
      for (int32_t& v : f.ColorEnd) io.I32(v);
      io.I32(f.BlurEnd);
      io.I32(f.ColorLeft);
      io.I32(f.BlurLeft);
    }
    // The start values and totals form a second run after the end values and remaining counts of
    // all passes. Merging the two loops would interleave them and break the layout.
    for (ScreenStateRecord::FilterPass& f : s.Filters) {
      for (int32_t& v : f.ColorStart) io.I32(v);
      io.I32(f.BlurStart);
      io.I32(f.ColorTotal);
      io.I32(f.BlurTotal);
    }
  }
  if (io.Since(138)) {
    io.I32(s.SavedIntBeforePaddings);
    io.I32(sv[26]);
    io.I32(sv[27]);
    io.I32(s.Language);
    io.Text32(s.SavedText);
    io.TextList(s.FaceNames);
  }
}

// Brings an out-of-range mode to the nearest valid one: -1 gives 0 and 5 gives 2.
int32_t DisplayScaleIndex() { return std::clamp(CurrentFrameSkipMode, 0, 2); }

}  // namespace

// Assigning a fresh record forgets graph and image handles without releasing them, so a record
// that owns some must go through ScreenStateDestroy first.
void ScreenStateConstruct(ScreenStateRecord& state) {
  state = ScreenStateRecord{};
  ScreenStateReset(state);
}

void ScreenStateReset(ScreenStateRecord& state) {
  SystemValueTableReset(state.SystemValues);
  // System value 33 is the shell's frame-skip mode, kept within 0..2.
  const int32_t index = DisplayScaleIndex();
  // This writes to the global, not to the record, so constructing any record, even the temporary
  // one of EmptyScreenPart, clamps the running mode. Mode 1 then gives a DrawRate of 0.5.
  CurrentFrameSkipMode = index;
  state.DrawRate = DrawRateOfFrameSkipMode(index);
  state.EffectState = 0;
  state.FilterMode[0] = state.FilterMode[1] = 0;
  state.Filters[0] = state.Filters[1] = ScreenStateRecord::FilterPass{};
  // -1 stands for no language chosen; ApplyLoadedScreenState then leaves UiLanguage unchanged.
  state.Language = -1;
  state.SavedText.clear();
  state.FaceNames.clear();
  // Room is reserved but the name list stays empty, whereas FaceStatus gets five real zero
  // entries.
  state.FaceNames.reserve(5);
  state.FaceStatus.assign(5, 0);
}

void ScreenStateDestroy(ScreenStateRecord& state) {
  // Handles count as owned from 0 upwards and are set to -1 once released, so a second call
  // releases nothing twice.
  for (int i = 0; i < 2; ++i) {
    if (state.CaptureImage[i] >= 0) LibraryCalls.DeleteSoftImageHandle(state.CaptureImage[i]);
    if (state.CaptureGraph[i] >= 0) LibraryCalls.ReleaseGraphHandle(state.CaptureGraph[i]);
    state.CaptureImage[i] = state.CaptureGraph[i] = -1;
  }
  if (state.EffectWorkScreen >= 0) LibraryCalls.ReleaseGraphHandle(state.EffectWorkScreen);
  state.EffectWorkScreen = -1;
  state.SavedTexts.clear();
  state.FaceNames.clear();
  state.FaceStatus.clear();
}

bool WriteScreenStateToSave(const ScreenStateRecord& state, SaveStream& stream) {
  SaveWriter writer{stream};
  // The cast is needed because the shared field walk takes a mutable record for the reader's sake;
  // SaveWriter does not modify it.
  VisitSavePart(const_cast<ScreenStateRecord&>(state), writer);
  return true;
}

bool ReadScreenStateFromSave(ScreenStateRecord& state, SaveStream& stream) {
  SaveReader reader{stream};
  // Fields read before a failure stay changed in the record, so a caller who wants all or nothing
  // has to read into a copy, as LoadScreenPart does for a snapshot.
  VisitSavePart(state, reader);
  const int32_t build = CurrentGameSettings.EditorBuildNumber;
  // System values 49 and 50 survive for editor builds 22760 to 22839, both ends included. For
  // build 22840 they become 0 whatever the save held.
  if (build < kKeepRouteBuildFirst || build > kKeepRouteBuildLast)
    state.SystemValues.Values[49] = state.SystemValues.Values[50] = 0;
  // Texts from formats up to 124 are rewritten to the newer code form after reading, so the rest
  // of the engine meets one form.
  if (stream.formatNumber < kFirstThreeByteCodeFormat)
    for (std::string& text : state.TextGroup) text = UpgradeEncodedTextCodes(text);
  return reader.ok;
}

void ApplyLoadedScreenState(ScreenStateRecord& state, int16_t formatNumber) {
  // Language 0 selects 0 and any positive number selects 1; a negative one keeps the running
  // language.
  if (state.Language >= 0) UiLanguage = state.Language == 0 ? 0 : 1;
  LibraryCalls.SetMouseCursorVisible(state.CursorVisible);
  // Format 137 is the first to carry the effect and filter state, so older saves do not ask for
  // the work screen.
  if (formatNumber >= 137) CreateEffectWorkScreen(state);
}

namespace {

std::vector<uint8_t> EncodeScreenState(const ScreenStateRecord& state) {
  return EncodeSavePart([&state](SaveStream& s) { WriteScreenStateToSave(state, s); });
}

// The snapshot already holds the encoded part, so its bytes are copied out without another walk
// over the fields.
bool SaveScreenPart(SaveStream& stream, const GameSnapshot& snapshot) {
  stream.WriteBytes(snapshot.screenState.bytes.data(), snapshot.screenState.bytes.size());
  return true;
}

// Into a snapshot the part is read over a copy of the running screen state,
// so that the groups an older format lacks keep the running values as a
// load into the running game keeps them, and kept in the current form; only
// a load into the running game changes the game.
bool LoadScreenPart(SaveStream& stream, GameSnapshot* snapshot) {
  // Saves made before the screen state had its part hold it empty: the
  // running values stay.
  if (stream.Remaining() == 0) {
    if (snapshot) snapshot->screenState.bytes.clear();
    return true;
  }
  if (snapshot) {
    // The scratch copy keeps a failed read away from both the running game and the snapshot's
    // bytes.
    ScreenStateRecord scratch = ScreenState;
    if (!ReadScreenStateFromSave(scratch, stream)) return false;
    snapshot->screenState.bytes = EncodeScreenState(scratch);
    // Bytes behind the last field that was read count as consumed.
    stream.position = stream.size;
    return true;
  }
  if (!ReadScreenStateFromSave(ScreenState, stream)) return false;
  ApplyLoadedScreenState(ScreenState, stream.formatNumber);
  return true;
}

// The hooks found at installation. CaptureScreenPart and EmptyScreenPart call them first and then
// add their own part, so InstallScreenStateSaveHooks must have set them before either runs.
void (*ChainedCapture)(GameSnapshot&) = nullptr;
void (*ChainedEmpty)(GameSnapshot&) = nullptr;

void CaptureScreenPart(GameSnapshot& snapshot) {
  ChainedCapture(snapshot);
  snapshot.screenState.bytes = EncodeScreenState(ScreenState);
}

void EmptyScreenPart(GameSnapshot& snapshot) {
  ChainedEmpty(snapshot);
  ScreenStateRecord fresh;
  ScreenStateConstruct(fresh);
  snapshot.screenState.bytes = EncodeScreenState(fresh);
}

}  // namespace

void InstallScreenStateSaveHooks() {
  SaveHooks& hooks = GetSaveHooks();
  // The installed loader doubles as the mark that this has run. A second pass would store
  // CaptureScreenPart as its own predecessor, and the next capture would call itself without end.
  if (hooks.parts[SAVE_PART_SCREEN_STATE].load == &LoadScreenPart) return;
  ChainedCapture = hooks.captureRunningGame;
  ChainedEmpty = hooks.makeEmptySnapshot;
  hooks.parts[SAVE_PART_SCREEN_STATE] = {&SaveScreenPart, &LoadScreenPart};
  hooks.captureRunningGame = &CaptureScreenPart;
  hooks.makeEmptySnapshot = &EmptyScreenPart;
}

float DrawRateOfFrameSkipMode(int mode) {
  static constexpr float kDrawRates[3] = {1.0f, 0.5f, 0.25f};
  return kDrawRates[mode < 0 ? 0 : (mode > 2 ? 2 : mode)];
}
