// Catalogue rows: start-up, the window title and file errors.
// Each row is (key, English text); a null English text means the key's own text.
#include "engine/catalogue/MessageCatalogue_Table.h"

namespace {
// Callers look a text up by its Japanese wording, as ImportDatabaseCsv does with 読み込みエラー, so a key
// must match the caller's literal exactly, including a closing \n, the space after □ and
// full-width spaces. Looked-up texts can serve as format strings, so the English side needs the
// same %s and %d in the same order: the row on two differing encrypted files has two %s on both
// sides. Adjacent literals join into one string, even where \r and \n are split between them. Only
// the comma separates key from English text; without it both would merge into one long key.
const MessageCatalogueRow kRows[] = {
    {u"Main 初期化開始\n", u"Main initialization started\n"},
    {u"ゲーム基本情報ファイル読み込み完了\n", u"Game basic information file loaded\n"},
    {u"24ビットカラーの画面モードでは、\r\nウィンドウモードでの起動ができません。\r\n強制的に全画面で起動します。",
     u"In a 24-bit colour screen mode,\r\nthe game cannot start in window mode.\r\nIt will start in full screen "
     u"instead."},
    {u"画面モード調整", u"Screen mode adjustment"},
    {u"起動に失敗しました。\r\nすでにPlayer."
     u"exeが実行されている可能性があります。\r\n\r\n※タスクバー上にもGameを確認できない場合は、\r\n　Ctrl+Alt+"
     u"Delの「タスクマネージャ」からGameプロセスを切ってください。",
     u"Failed to start-up.\r\nPlayer.exe may already be running\r\nIf you cannot find it on your Taskbar\r\nHit "
     u"Ctrl+Alt+Del to end process from Task Manager."},
    {u"エラー", u"Error"},
    {u"起動中です、初期化処理を行っています", u"Starting up, initializing"},
    {u"実行ファイルの場所に「 GuruGuruSMF4.dll 」が見つかりませんでした。\r\nMIDI再生なしで起動します。",
     u"\"GuruGuruSMF4.dll\" was not found in the folder of the executable.\r\nStarting without MIDI playback."},
    {u"初期化失敗", u"Initialization failed"},
    {u"タイトル処理開始\n", u"Title processing started\n"},
    {u"□ ", u"|"},
    {u"■ ", u"/"},
    {u"前回の起動失敗を検知しました。\r\nこのあと起動に失敗した場合は、【ゲームを閉じた後】、以下のどちらかをお試しくだ"
     u"さい。\r\n\r\n-「Config」を起動し「グラフィック表示モード」を「ソフトウェアモード」にする。\r\n\r\n- "
     u"または「Game.ini」を開き「SoftModeFlag」の行を「SoftModeFlag=1」に書き替える。",
     u"A previous failed start-up was detected.\r\nIf start-up fails after this, [after closing the game] try one of "
     u"the following.\r\n\r\n- Start \"Config\" and set \"Graphics display mode\" to \"Software mode\".\r\n\r\n- Or "
     u"open \"Game.ini\" and change the \"SoftModeFlag\" line to \"SoftModeFlag=1\"."},
    {u"以下のゲームデータのフォルダが見つかりませんでした、起動を中止します。\r\n\r\n %s",
     u"The following game data folder was not found. Start-up aborted.\r\n\r\n %s"},
    {u"以下のゲームデータが古すぎるバージョンで読み込めないか、\r\nゲームデータと認識できませんでした。起動を中止します"
     u"。\r\n\r\n %s",
     u"The following game data could not be read or recognized as game data due to too old versions. Abort "
     u"startup.\r\n\r\n %s"},
    {u"以下の2つの暗号化データの種類が異なります。\r\n暗号化のバージョンが統一されていなければデータを読み込むことはで"
     u"きません。\r\n起動を中断します。\r\n\r\n %s\r\n\r\n %s",
     u"The following two types of encrypted data are different Data cannot be read unless the encryption versions are "
     u"unified.\r\nStartup has been aborted.\r\n\r\n %s\r\n\r\n %s"},
    // Start-up texts the game shell shows that the catalogue's tables lack.
    {u"以下の暗号化データは、現在の Player.exe "
     u"では\r\n動作させられない未知のバージョンのため読み込めません。\r\n起動を中断します。\r\n\r\n %s",
     u"The following encrypted data is of an unknown version\r\nthat this Player.exe cannot run.\r\nStartup has been "
     u"aborted.\r\n\r\n %s"},
    {u"以下の暗号化データは、古すぎるフォーマットのため\r\n読み込むことができませんでした。\r\n起動を中断します。\r\n\r"
     u"\n %s",
     u"The following encrypted data could not be read\r\nbecause its format is too old.\r\nStartup has been "
     u"aborted.\r\n\r\n %s"},
    {u"以下のゲームデータの読み込みに失敗しました。起動を中止します。\r\n\r\n %s",
     u"Failed to read the following game data. Abort startup.\r\n\r\n %s"},
    {u"<TITLE><TITLE_PLUS> 　　　　 F4:画面変更 / F8:情報変更",
     u"<TITLE><TITLE_PLUS>          F4:Change Display / F8:Change Info"},
    {u"ファイル %s が改竄されたか、破損している可能性があります。\nファイル名を変更しました。",
     u"The file %s may be corrupted or missing. The file has been renamed."},
    {u"ファイル読み込みエラー", u"File Read Error"},
    {u"%sに書き込めませんでした。\r\nアクセス権限などをご確認下さい。",
     u"Could not write to %s.\r\nPlease check the access rights."},
    {u"書き込みエラー", u"Write Error"},
    {u"読み込みエラー", u"Read Error"},
    {u"変換しようとしたチップ番号 [%d]", u"Chip Number changed [%d]"},
    {u"チップ番号変換に失敗しました、開発者に連絡してください",
     u"Failed to convert the chip number. Please contact the developer."},
};
}  // namespace

// The array has internal linkage, so other source files reach the rows only through this span. It
// takes its length from the array, so a row added above is counted without another edit. The span
// owns nothing, but the array has static storage and stays valid for the whole run. Because of
// constinit, the span is set before any dynamic initializer runs, so a global constructor
// elsewhere that looks up a text cannot find it still empty; an initializer needing run-time work
// would fail to compile.
constinit const std::span<const MessageCatalogueRow> MessageCatalogueRowsStartup{kRows};
