// Catalogue rows: sound, the "Game.ini" template and data loading.
// Each row is (key, English text); a null English text means the key's own text.
#include "engine/catalogue/MessageCatalogue_Table.h"

namespace {
// The key is compared whole and exactly, so a changed space, full-width form or line break here
// without the same change at the caller makes the lookup yield the error text. Where a text is
// used as a format, both languages receive the same arguments: the conversions must agree in type
// and order, as in the type and data number row, which takes a text and then two integers in
// either language. Each text must also stay below 1024 bytes as UTF-8, or its ring slot would move
// its storage and leave older pointers to that slot dangling.
const MessageCatalogueRow kRows[] = {
    {u"ｼｽﾃﾑDBﾀｲﾌﾟ%d-%d のファイル名を読み込もうとしましたが空欄です。ファイル名を設定してください。",
     u"Attempted to load empty file name for System DB Type ﾟ%d-%d. Check file name."},
    {u"音声ファイル読み込みエラー", u"Sound file read error"},
    {u"音声ファイル読み込みエラー  BGSにMIDIが設定されています", u"Sound file read error  MIDI is set as BGS"},
    {u"音声ファイル読み込みエラー　SEにMIDIが設定されています", u"Sound file read error MIDI is set as SE"},
    {u"[初期化]MIDIファイル Type%d-%d:%s が見つかりません\n", u"[Init] MIDI file Type%d-%d:%s was not found\n"},
    {u"MIDI読み込みエラー", u"MIDI read error"},
    {u"サウンドデータを正常に読み込めませんでした", u"The sound data could not be read correctly"},
    {u"ｻｳﾝﾄﾞ:ﾌｧｲﾙ「%s」は画像ファイルの可能性があります", u"Sound: The file \"%s\" may be an image file"},
    {u"音声ファイル読み込みエラー　強制終了の可能性があります",
     u"Sound file read error This may cause a forced shutdown"},
    {u"ｻｳﾝﾄﾞ:ﾌｧｲﾙ「%s」が見つかりません\n", u"Sound: The file \"%s\" was not found\n"},
    {u"Start=%d\nSoftModeFlag=%d\nWindowModeFlag=%d\nSEandBGM=%d  # 0:SE･BGMなし 1:SEのみ 2:BGMのみ "
     u"3:SE+BGMあり\nFrameSkip=%d\nProxy=%s\nProxyPort=%s\nScreenShotFlag=%d\nF12_Reset=%d\nDisplay_Number=%d\nOld_"
     u"DirectX_Use=%d\nClipBoard_Use=%d\nMainText_to_ClipBoard=%d\n",
     u"Start=%d\nSoftModeFlag=%d\nWindowModeFlag=%d\nSEandBGM=%d  # 0:No Sound 1:Only SE 2:Only BGM 3:SE+BGM "
     u"ON\nFrameSkip=%d\nProxy=%s\nProxyPort=%s\nScreenShotFlag=%d\nF12_Reset=%d\nDisplay_Number=%d\nOld_DirectX_Use=%"
     u"d\nClipBoard_Use=%d\nMainText_to_ClipBoard=%d\n"},
    {u"Game.iniに書き込めませんでした。\r\nアクセス権限などをご確認下さい。",
     u"Could not write to Game.ini.\r\nPlease check the access rights."},
    {u"Game.iniに書き込めませんでした。\r\nディスクの空き容量が足りません。",
     u"Could not write to Game.ini.\r\nThe disk is full."},
    {u"×NoData", u"X NoData"},
    {u"×LoopError", u"X LoopError"},
    {u"なし", u"No"},
    {u"マップファイル名が設定されていないマップに移動しようとしました。",
     u"Attempted to move to a map that has no map file name."},
    {u"マップファイル %s がありません", u"The map file %s does not exist"},
    {u"エラー：マップデータ %s が破損しているか、\r\nマップファイル形式ではありません。",
     u"Error: The map data %s is damaged\r\nor not in the map file format."},
    {u"マップ移動エラー", u"Map Move Error"},
    {u"コモンイベントファイルの読み込みに失敗しました。\r\nデータのバージョンが違う可能性があります、最新ツールでロード"
     u"してください。",
     u"Failed to read common event file. \r\nData version may be different. Download newest tools."},
    {u"読み込み失敗", u"Read Failed"},
    {u"コモンイベントデータの読み込みに失敗しました", u"Failed to read the common event data"},
    {u"DB初期化:初期化しようとしたタイプ番号%dがありません",
     u"DB init: The type number %d to initialize does not exist"},
    {u"DB初期化:初期化しようとしたデータ番号 %d はマイナスです",
     u"DB Initialization: Cannot initialized Data Number %d"},
    {u"このDBにタイプ%dは存在しません、対象DBを間違えていないかご確認下さい",
     u"Type%d does not exist in this DB. Please check that the target DB is right"},
    {u"【%s】エラー：存在しないタイプ番号 %d を読みに行っています",
     u"[%s] Error: Reading type number %d, which does not exist"},
    {u"ユーザDB", u"User DB"},
    {u"可変DB", u"Changeable DB"},
    {u"システムDB", u"System DB"},
    {u"【%s】エラー：タイプ %d に存在しないデータ番号 %d を読みに行っています",
     u"[%s] Error: Reading in type %d the data number %d, which does not exist"},
    {u"【%s】タイプ %d データ番号%d 項目%d(Max%d種)", u"[%s]Type  %d Data Number  %d Item  %d(Max %dtype)"},
    {u"エラー：存在しない内容番号を読みに行っています", u"Error: Reading a content number that does not exist"},
    {u"データベースファイル読み込みに失敗、強制終了します。\n\r\n\r%s\r\nのファイルがあるか確認してください",
     u"Failed to read database file. Shutting down.Check for file \n\r\n\r%s\r\n"},
    {u"データベースファイル\n%sが\n破損しているか、バージョンが古い可能性があります。",
     u"Database file \n%s is corrupted ot an older version."},
    {u"データファイル %s がありません", u"The data file %s does not exist"},
    {u"ｼｽﾃﾑDBﾀｲﾌﾟ%d の項目数が10未満のため、ファイル名でサウンドを指定できません",
     u"SysDB type%d has fewer than 10 entries: sounds cannot be named by file"},
};
}  // namespace

// The span only borrows the rows, which live as long as the program, and takes its length from the
// array, so a new row needs no count. `constinit` demands that it be set before any dynamic
// initialization, so a lookup made by another file's static initializer already finds these rows.
// The header's extern declaration gives this constant its external linkage; without that include
// it would be local to this file. The catalogue reads this part fourth and lets later rows win: a
// key repeated here replaces the text from the startup, run or command rows, and the settings rows
// replace it in turn.
constinit const std::span<const MessageCatalogueRow> MessageCatalogueRowsLoading{kRows};
