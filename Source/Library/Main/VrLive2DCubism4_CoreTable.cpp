// The entry points of the Live2D core library in binding order, each with
// the log line written when the library lacks it.
#include "Source/Library/Main/VrLive2DCubism4_Internal.h"

namespace ViRer {

// Pairs each name given to GetProcAddress with the log line for its absence.
// Live2D_LoadCoreLibrary stores the address found for row i in CoreEntries[i], so a row's position
// is its index there: csmUpdateModel, the ninth row, lands in CoreEntries[8]. Moving a row
// therefore moves its slot. All 36 names are looked up before the check, which logs the first
// missing one in this order and fails the start. Names are the plain exports, matched exactly,
// while the messages show the stdcall form with its argument bytes. A new row needs
// LIVE2D_CORE_ENTRY_NUM raised with it; a count above the rows leaves null names.
const LIVE2D_CORE_ENTRY g_Live2DCoreEntryTable[LIVE2D_CORE_ENTRY_NUM] = {
    {"csmGetVersion", u"Error : Live2D API _csmGetVersion@0\t\t\t\t\tを取得できませんでした\n"},
    {"csmGetLatestMocVersion", u"Error : Live2D API _csmGetLatestMocVersion@0\t\t\tを取得できませんでした\n"},
    {"csmGetMocVersion", u"Error : Live2D API _csmGetMocVersion@8\t\t\t\tを取得できませんでした\n"},
    {"csmGetLogFunction", u"Error : Live2D API _csmGetLogFunction@0\t\t\t\tを取得できませんでした\n"},
    {"csmSetLogFunction", u"Error : Live2D API _csmSetLogFunction@4\t\t\t\tを取得できませんでした\n"},
    {"csmReviveMocInPlace", u"Error : Live2D API _csmReviveMocInPlace@8\t\t\t\tを取得できませんでした\n"},
    {"csmGetSizeofModel", u"Error : Live2D API _csmGetSizeofModel@4\t\t\t\tを取得できませんでした\n"},
    {"csmInitializeModelInPlace", u"Error : Live2D API _csmInitializeModelInPlace@12\t\tを取得できませんでした\n"},
    {"csmUpdateModel", u"Error : Live2D API _csmUpdateModel@4\t\t\t\t\tを取得できませんでした\n"},
    {"csmReadCanvasInfo", u"Error : Live2D API _csmReadCanvasInfo@16\t\t\t\tを取得できませんでした\n"},
    {"csmGetParameterCount", u"Error : Live2D API _csmGetParameterCount@4\t\t\tを取得できませんでした\n"},
    {"csmGetParameterIds", u"Error : Live2D API _csmGetParameterIds@4\t\t\t\tを取得できませんでした\n"},
    {"csmGetParameterMinimumValues", u"Error : Live2D API _csmGetParameterMinimumValues@4\tを取得できませんでした\n"},
    {"csmGetParameterMaximumValues", u"Error : Live2D API _csmGetParameterMaximumValues@4\tを取得できませんでした\n"},
    {"csmGetParameterDefaultValues", u"Error : Live2D API _csmGetParameterDefaultValues@4\tを取得できませんでした\n"},
    {"csmGetParameterValues", u"Error : Live2D API _csmGetParameterValues@4\t\t\tを取得できませんでした\n"},
    {"csmGetPartCount", u"Error : Live2D API _csmGetPartCount@4\t\t\t\t\tを取得できませんでした\n"},
    {"csmGetPartIds", u"Error : Live2D API _csmGetPartIds@4\t\t\t\t\tを取得できませんでした\n"},
    {"csmGetPartOpacities", u"Error : Live2D API _csmGetPartOpacities@4\t\t\t\tを取得できませんでした\n"},
    {"csmGetPartParentPartIndices", u"Error : Live2D API _csmGetPartParentPartIndices@4\t\tを取得できませんでした\n"},
    {"csmGetDrawableCount", u"Error : Live2D API _csmGetDrawableCount@4\t\t\t\tを取得できませんでした\n"},
    {"csmGetDrawableIds", u"Error : Live2D API _csmGetDrawableIds@4\t\t\t\tを取得できませんでした\n"},
    {"csmGetDrawableConstantFlags", u"Error : Live2D API _csmGetDrawableConstantFlags@4\t\tを取得できませんでした\n"},
    {"csmGetDrawableDynamicFlags", u"Error : Live2D API _csmGetDrawableDynamicFlags@4\t\tを取得できませんでした\n"},
    {"csmGetDrawableTextureIndices", u"Error : Live2D API _csmGetDrawableTextureIndices@4\tを取得できませんでした\n"},
    {"csmGetDrawableDrawOrders", u"Error : Live2D API _csmGetDrawableDrawOrders@4\t\tを取得できませんでした\n"},
    {"csmGetDrawableRenderOrders", u"Error : Live2D API _csmGetDrawableRenderOrders@4\t\tを取得できませんでした\n"},
    {"csmGetDrawableOpacities", u"Error : Live2D API _csmGetDrawableOpacities@4\t\t\tを取得できませんでした\n"},
    {"csmGetDrawableMaskCounts", u"Error : Live2D API _csmGetDrawableMaskCounts@4\t\tを取得できませんでした\n"},
    {"csmGetDrawableMasks", u"Error : Live2D API _csmGetDrawableMasks@4\t\t\t\tを取得できませんでした\n"},
    {"csmGetDrawableVertexCounts", u"Error : Live2D API _csmGetDrawableVertexCounts@4\t\tを取得できませんでした\n"},
    {"csmGetDrawableVertexPositions", u"Error : Live2D API _csmGetDrawableVertexPositions@4\tを取得できませんでした\n"},
    {"csmGetDrawableVertexUvs", u"Error : Live2D API _csmGetDrawableVertexUvs@4\t\t\tを取得できませんでした\n"},
    {"csmGetDrawableIndexCounts", u"Error : Live2D API _csmGetDrawableIndexCounts@4\t\tを取得できませんでした\n"},
    {"csmGetDrawableIndices", u"Error : Live2D API _csmGetDrawableIndices@4\t\t\tを取得できませんでした\n"},
    {"csmResetDrawableDynamicFlags", u"Error : Live2D API _csmResetDrawableDynamicFlags@4\tを取得できませんでした\n"},
};

}  // namespace ViRer
