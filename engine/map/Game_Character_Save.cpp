// A character's part of a save: the fields that the map file and the
// settings cannot give back.  Later rows are read only from the save format
// that brought them (the format of the stream read from).
#include <limits>

#include "engine/data/MoveRoute_Save.h"
#include "engine/data/SaveStream.h"
#include "engine/base/TextUtil.h"
#include "engine/map/Game_Character.h"
#include "engine/base/EngineGlobals.h"
#include "engine/data/GameSettings.h"

namespace {

constexpr int16_t kFormatAnimationSwitches = 112;
constexpr int16_t kFormatPulse = 115;
constexpr int16_t kFormatStepSize = 120;
constexpr int16_t kFormatFade = 133;
constexpr int16_t kFormatOverlays = 138;
// An overlay chip name is read into a path of this many bytes, its zero
// included.
constexpr size_t kChipNameLimit = 260;

// A name too long for the int16 length is cut to fit.
void WriteName(SaveStream& stream, const std::string& name) {
  // The limit is 32766 and counts bytes, not characters, so a name of 40000 bytes keeps its first
  // 32766.
  const size_t limit = static_cast<size_t>(std::numeric_limits<int16_t>::max()) - 1;
  stream.WriteText16(name.size() > limit ? name.substr(0, limit) : name);
}

// The bytes are converted in place, and only after a good read, when the stream's text is not
// UTF-8. A converted name can be longer than the stored one.
bool ReadName(SaveStream& stream, std::string& name) {
  if (!stream.ReadText16(name)) return false;
  if (!stream.utf8) name = CodePageToUtf8KeepBlocks(name);
  return true;
}

bool Read16(SaveStream& stream, int16_t& value) { return stream.ReadInt16(value); }
bool Read8(SaveStream& stream, uint8_t& value) { return stream.ReadUInt8(value); }
bool Read32(SaveStream& stream, int32_t& value) { return stream.ReadInt32(value); }

}  // namespace

// The rows go out without any format test, in the order in which Load takes them back. A row
// added, moved or resized here needs the same change in Load, behind a new format number if older
// streams lack it.
void Game_Character::Save(SaveStream& stream) const {
  stream.WriteInt32(characterId);
  stream.WriteInt32(cellX);
  stream.WriteInt32(cellY);
  stream.WriteInt32(altitude);
  stream.WriteUInt8(erased);
  stream.WriteInt32(tileGraphic);
  WriteName(stream, graphicName);
  for (int16_t value : {opacity, blendKind, direction, pattern}) stream.WriteInt16(value);
  stream.WriteUInt8(routeActive);
  stream.WriteUInt8(passThrough);
  MoveRouteSave(route, stream);
  MoveRouteSave(savedRoute, stream);
  for (int16_t value : {moveType, moveSpeed, moveFrequency, animSpeed, routeIndex, savedRouteIndex})
    stream.WriteInt16(value);
  for (uint8_t value : {directionFix, drawAbove, turnedForEvent}) stream.WriteUInt8(value);
  stream.WriteInt32(static_cast<int32_t>(reservedInts.size()));
  for (int32_t value : reservedInts) stream.WriteInt32(value);
  stream.WriteUInt8(walkAnimation);
  stream.WriteUInt8(stepAnimation);
  stream.WriteUInt32(pulseColour);
  for (int32_t value :
       {pulsePeriod, pulsePhase, pulseMode, stepSize, opacityOffset, opacityFadeDuration, opacityFadeCounter})
    stream.WriteInt32(value);
  // Load refuses a count above CHARACTER_OVERLAY_LAYERS, so surplus chips are dropped here and the
  // count written is that of the names that follow.
  const size_t chips = std::min<size_t>(overlayChips.size(), CHARACTER_OVERLAY_LAYERS);
  stream.WriteInt16(static_cast<int16_t>(chips));
  for (size_t i = 0; i < chips; ++i) WriteName(stream, overlayChips[i].substr(0, kChipNameLimit - 1));
  stream.WriteInt32(forcedPattern);
  stream.WriteUInt8(maskLayer);
  stream.WriteInt32(pixelOffsetX);
  stream.WriteInt32(pixelOffsetY);
}

// Reading stops with false at the first failed read, and the fields read until then keep their new
// values. Fields whose format is newer than the stream's keep what they held before the call.
bool Game_Character::Load(SaveStream& stream) {
  const int16_t format = stream.formatNumber;
  if (!Read32(stream, characterId) || !Read32(stream, cellX) || !Read32(stream, cellY) || !Read32(stream, altitude) ||
      !Read8(stream, erased))
    return false;
  // The precise position is not stored but derived: a cell is half a chip and the unit a quarter
  // pixel, so with a ChipSize of 16 cell 5 stands at 160. The product is formed in 64 bits.
  preciseX = static_cast<int32_t>(static_cast<int64_t>(cellX) * ChipSize * 2);
  preciseY = static_cast<int32_t>(static_cast<int64_t>(cellY) * ChipSize * 2);
  std::string name;
  if (!Read32(stream, tileGraphic) || !ReadName(stream, name)) return false;
  SetGraphicName(name);
  for (int16_t* field : {&opacity, &blendKind, &direction, &pattern})
    if (!Read16(stream, *field)) return false;
  if (!Read8(stream, routeActive) || !Read8(stream, passThrough)) return false;
  // A damaged route leaves the overrun flag for the caller and reading goes on.
  MoveRouteRead(route, stream);
  MoveRouteRead(savedRoute, stream);
  for (int16_t* field : {&moveType, &moveSpeed, &moveFrequency, &animSpeed, &routeIndex, &savedRouteIndex})
    if (!Read16(stream, *field)) return false;
  for (uint8_t* field : {&directionFix, &drawAbove, &turnedForEvent})
    if (!Read8(stream, *field)) return false;
  int32_t count = 0;
  if (!stream.ReadCount(count, sizeof(int32_t))) return false;
  reservedInts.assign(static_cast<size_t>(count), 0);
  for (int32_t& value : reservedInts)
    if (!Read32(stream, value)) return false;
  if (format >= kFormatAnimationSwitches && (!Read8(stream, walkAnimation) || !Read8(stream, stepAnimation)))
    return false;
  if (format >= kFormatPulse) {
    if (!stream.ReadUInt32(pulseColour)) return false;
    for (int32_t* field : {&pulsePeriod, &pulsePhase, &pulseMode})
      if (!Read32(stream, *field)) return false;
  }
  if (format >= kFormatStepSize && !Read32(stream, stepSize)) return false;
  if (format >= kFormatFade) {
    for (int32_t* field : {&opacityOffset, &opacityFadeDuration, &opacityFadeCounter})
      if (!Read32(stream, *field)) return false;
  }
  // For an older stream this is a complete load: the overlays and pixel offsets stay as they were,
  // and the precise position stays on the cell.
  if (format < kFormatOverlays) return true;
  int16_t chips = 0;
  if (!Read16(stream, chips)) return false;
  if (chips < 0 || chips > CHARACTER_OVERLAY_LAYERS) {
    stream.overrun = true;  // more layers than a character has: a damaged part
    return false;
  }
  // Layers from before the load would otherwise outlive a shorter saved list. The layer passed to
  // SetOverlayChip counts from 1, while Save indexes the same list from 0.
  overlayChips.clear();
  for (int16_t layer = 1; layer <= chips; ++layer) {
    std::string chip;
    if (!ReadName(stream, chip)) return false;
    // The cut comes after the conversion to UTF-8, which may have pushed a name past 259 bytes.
    if (chip.size() >= kChipNameLimit) chip.resize(kChipNameLimit - 1);
    SetOverlayChip(chip, layer);
  }
  if (!Read32(stream, forcedPattern) || !Read8(stream, maskLayer) || !Read32(stream, pixelOffsetX) ||
      !Read32(stream, pixelOffsetY))
    return false;
  // The offset is in pixels, so an offset of 3 adds 12 quarter pixels to the position derived from
  // the cell above.
  preciseX = static_cast<int32_t>(static_cast<int64_t>(preciseX) + int64_t{pixelOffsetX} * 4);
  preciseY = static_cast<int32_t>(static_cast<int64_t>(preciseY) + int64_t{pixelOffsetY} * 4);
  return true;
}
