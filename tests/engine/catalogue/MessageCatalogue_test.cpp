/*
 * Checks the lookup of interface texts, where the UTF-16 Japanese text is itself the key and
 * UiLanguage picks the result: 0 gives the key's own text, 1 the English one. GetMessageTextUtf8
 * returns pointers into a ring of 30 slots shared by its callers, while GetMessageTextWide returns
 * a pointer that stays the same for a key as long as the language does. Unknown keys and other
 * language values give a fixed error text. The tests change the global language, so each one runs
 * under a fixture that puts it back.
 */
#include "engine/catalogue/MessageCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Read before any test changes it.
const int32_t kLanguageAtStart = UiLanguage;

// What a lookup returns for a key without a row, and for a known key when the language is neither
// 0 nor 1.
constexpr const char* kError = "<ERROR STRING>";

// A u8 literal has type char8_t in C++20 and does not convert to std::string, so its bytes are
// reinterpreted as char.
std::string Text(const char8_t* utf8) { return reinterpret_cast<const char*>(utf8); }

// The store is atomic because the worker test looks texts up on another thread meanwhile. Relaxed
// order is enough to keep the value whole; it orders no other memory.
void SetLanguage(int32_t language) { std::atomic_ref<int32_t>(UiLanguage).store(language, std::memory_order_relaxed); }

// Remembers the language when constructed and restores it when destroyed, which also covers a test
// that leaves early through an ASSERT.
struct LanguageGuard {
  int32_t saved = UiLanguage;
  ~LanguageGuard() { SetLanguage(saved); }
};

// A key in three forms, typed once: the UTF-16 key, its UTF-8 bytes (the Japanese
// result) and the English text as written down for the row.
struct SampleRow {
  const char16_t* key;
  const char8_t* japanese;
  const char8_t* english;
};
// Both arguments must be plain string literals. The empty prefixed literal in front lends its
// encoding to the pieces that follow, so one typed key yields both the UTF-16 and the UTF-8 form
// and the two cannot drift apart.
#define ROW(key, english) \
  SampleRow { u"" key, u8"" key, u8"" english }

// Texts are compared byte for byte, so blanks, line ends and odd wording in a row are part of the
// expectation. Some rows have an English text equal to the Japanese one. The backslashes between
// question marks keep the compiler from reading trigraphs.
const SampleRow kSamples[] = {
    ROW("デバッグ", "Debug Mode"),
    ROW("□ ", "|"),
    ROW("■ ", "/"),
    ROW("<TITLE><TITLE_PLUS> 　　　　 F4:画面変更 / F8:情報変更",
        "<TITLE><TITLE_PLUS>          F4:Change Display / F8:Change Info"),
    ROW("起動に失敗しました。\r\nすでにPlayer."
        "exeが実行されている可能性があります。\r\n\r\n※タスクバー上にもGameを確認できない場合は、\r\n　Ctrl+Alt+"
        "Delの「タスクマネージャ」からGameプロセスを切ってください。",
        "Failed to start-up.\r\nPlayer.exe may already be running\r\nIf you cannot find it on your Taskbar\r\nHit "
        "Ctrl+Alt+Del to end process from Task Manager."),
    ROW("←", "←"),
    ROW("↓", "↓"),
    ROW("Meiryo", "MS Gothic"),
    ROW("■", "@"),
    ROW("★", "*"),
    ROW("行 %d 】", "Live %d] "),
    ROW("【注意】テストプレイ時はShiftを押しながらF11で全画面化になります（【非テストプレイ時】ならF11だけで全画面化で"
        "す！）",
        "- Map File"),
    ROW("格納先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数指定]です､格納できません",
        "Storage loc ID is 1500000～1600000[旧Common event self desig, cannot store"),
    ROW("【エラー】ﾋﾟｸﾁｬ %d の分割数が10000個以上です！ > 横%d 縦%d",
        "[ERROR] Number of divisions of the pictures% d is greater than or equal to 10,000!  > W%d H%d "),
    ROW("[ピクチャ表示] <TRI-?\?\?>で入力可能な?\?\?は DOWN,LEFT,RIGHT,UP のみです",
        "[Picture Display] <TRI-?\?\?> Possible input ?\?\?\? Is DOWN, LEFT, RIGHT, UP only"),
    ROW("ｼｽﾃﾑDBﾀｲﾌﾟ%d-%d のファイル名を読み込もうとしましたが空欄です。ファイル名を設定してください。",
        "Attempted to load empty file name for System DB Type ﾟ%d-%d. Check file name."),
    ROW("【%s】タイプ %d データ番号%d 項目%d(Max%d種)", "[%s]Type  %d Data Number  %d Item  %d(Max %dtype)"),
    ROW("データベースファイル読み込みに失敗、強制終了します。\n\r\n\r%s\r\nのファイルがあるか確認してください",
        "Failed to read database file. Shutting down.Check for file \n\r\n\r%s\r\n"),
    ROW("なし", "No"),
    ROW("×NoData", "X NoData"),
    ROW("公式サイトのURLには接続できません", "公式サイトのURLには接続できません"),
    ROW("DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (タイプ名を%dに)",
        "DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (タイプ名を%dに)"),
    ROW("[ダウンロード] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。",
        "[ダウンロード] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。"),
    ROW("Delay Reset", "Reset Delay"),
    ROW(";", ";"),
    ROW("# ValWatch=>  %d = %s", "# ValWatch=> %d=%s"),
    ROW("■ファイル %s (分割 %d,%d)が見つかりません\n", "File Read Error"),
    ROW("コモンイベントファイル \"%s\"が破損しています。", "Exception : \"%s\" is broken."),
    // A start-up error of the game shell that the tables lack, added so that
    // the player never reads "<ERROR STRING>" in its place.
    ROW("以下のゲームデータの読み込みに失敗しました。起動を中止します。\r\n\r\n %s",
        "Failed to read the following game data. Abort startup.\r\n\r\n %s"),
};
#undef ROW

class MessageCatalogueTest : public ::testing::Test {
 protected:
  // Built afresh for each test, so the value it saves is the one in force before that test's body.
  LanguageGuard guard;
};

TEST_F(MessageCatalogueTest, LookupBeforeStartUpIsEnglish) {
  EXPECT_EQ(kLanguageAtStart, 1);
  // Tests run earlier may have left another value, so the one captured at program start is set
  // again before the lookups.
  SetLanguage(kLanguageAtStart);
  EXPECT_STREQ(GetMessageTextUtf8(u"デバッグ"), "Debug Mode");
  EXPECT_EQ(std::u16string(GetMessageTextWide(u"デバッグ")), u"Debug Mode");
}

TEST_F(MessageCatalogueTest, SampleRowsInBothLanguagesAndForms) {
  for (const SampleRow& row : kSamples) {
    SCOPED_TRACE(Text(row.japanese));
    // In language 0 the key comes back unchanged in both forms. The English side is checked here
    // in UTF-8 only; the next test takes the wide form.
    SetLanguage(0);
    EXPECT_EQ(GetMessageTextUtf8(row.key), Text(row.japanese));
    EXPECT_EQ(std::u16string(GetMessageTextWide(row.key)), row.key);
    SetLanguage(1);
    EXPECT_EQ(GetMessageTextUtf8(row.key), Text(row.english));
  }
}

TEST_F(MessageCatalogueTest, WideLookupGivesUtf16OfTheEnglishText) {
  SetLanguage(1);
  EXPECT_EQ(std::u16string(GetMessageTextWide(u"コモンイベントファイルの読み込みに失敗しました。\r\nデータのバージョン"
                                              u"が違う可能性があります、最新ツールでロードしてください。")),
            u"Failed to read common event file. \r\nData version may be different. Download newest tools.");
  // The format is compared as text and not filled in, so the blank inside "[% s]" has to match as
  // well.
  EXPECT_EQ(std::u16string(GetMessageTextWide(
                u"次の文字がキャッシュできませんでした。サイズを小さくしてください =>　文字「%s」 フォントサイズ %d")),
            u"The next character could not be cached => Character [% s] font size %d");
  EXPECT_EQ(std::u16string(GetMessageTextWide(u"×LoopError")), u"X LoopError");
}

// Keys match exactly: nothing is trimmed, line ends are not unified, and half-width and full-width
// letters stay different. For example "□ " is a row, while "□" without its blank is not.
TEST_F(MessageCatalogueTest, NearMissKeysAreNotFound) {
  const char16_t* nearMisses[] = {
      u"ファイル %s が改竄されたか、破損している可能性があります。\r\nファイル名を変更しました。",  // \r\n for \n
      u"%sに書き込めませんでした。\nアクセス権限などをご確認下さい。",                              // \n for \r\n
      u"□",                                                                                         // no trailing blank
      u"行",
      u"マップEv %d",
      u"コモン",  // no leading blank
      u" コモン ",
      u"【アクセスエラー】ファイルにアクセスできませんでした。",
      u"DB読込 ERROR：読み込もうとしたタイプ番号が存在しません",
      u"=>　タイルID %d 　座標(レイヤー%d X:%d Y:%d)",
      u"シード読込 %d ",
      u"ｺモン%d/",                              // mixed-width katakana
      u"コモン%d/",                             // full-width for half-width
      u"エラー：\\\\sの「]」が見つかりません",  // doubled backslash
      u"エラー：\\sySの「]」が見つかりません",
      u"音声ファイル読み込みエラー　BGSにMIDIが設定されています",  // full-width blank for two blanks
      u"データベースファイル読み込みに失敗、強制終了します。\r\n\r\n%s\r\nのファイルがあるか確認してください",
      u"",
      u"<ERROR STRING>",
  };
  // Language 0 matters here too: although it returns known keys as they are, it must not echo an
  // unknown one.
  for (int32_t language : {0, 1}) {
    SetLanguage(language);
    for (size_t i = 0; i < std::size(nearMisses); ++i) {
      const char16_t* key = nearMisses[i];
      // Names the key by its index, because many of these keys differ only in blanks or line ends
      // that are hard to see in a failure message.
      SCOPED_TRACE(testing::Message() << "language " << language << ", key #" << i);
      EXPECT_STREQ(GetMessageTextUtf8(key), kError);
      EXPECT_EQ(std::u16string(GetMessageTextWide(key)), u"<ERROR STRING>");
    }
  }
}

// The counterpart of the near misses: "行 " with its blank is found, while "行" is not. In language
// 0 the expected result equals the key.
TEST_F(MessageCatalogueTest, BlankAndBackslashVariantsAreDistinctRows) {
  SetLanguage(0);
  EXPECT_EQ(GetMessageTextUtf8(u" コモン"), Text(u8" コモン"));
  EXPECT_EQ(GetMessageTextUtf8(u" ｺﾓﾝ"), Text(u8" ｺﾓﾝ"));
  EXPECT_EQ(GetMessageTextUtf8(u"行 "), Text(u8"行 "));
  struct KeyText {
    const char16_t* key;
    const char8_t* utf8;
  };
// Like ROW, but without an English text, since these keys are looked up in language 0 only.
#define KEY(key) \
  KeyText { u"" key, u8"" key }
  const KeyText controlCodeKeys[] = {
      KEY("エラー：\\sの「]」が見つかりません"),
      KEY("エラー：\\sysの「]」が見つかりません"),
      KEY("エラー：\\sysSの「]」が見つかりません"),
      KEY("エラー：\\f+[の「]」が見つかりません"),
      KEY("エラー：\\-の数値が-100～100の範囲を超えています"),
  };
#undef KEY
  for (const KeyText& row : controlCodeKeys) {
    const std::string text = GetMessageTextUtf8(row.key);
    EXPECT_EQ(text, Text(row.utf8));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\\'), 1);  // kept as itself
  }
  SetLanguage(1);
  // The English blank of the picture-division row comes from the format's flag.
  char formatted[160];
  // The arguments go in the order picture, width, height. Both languages have to keep that order,
  // as the caller passes the same arguments to either text.
  std::snprintf(formatted, sizeof formatted,
                GetMessageTextUtf8(u"【エラー】ﾋﾟｸﾁｬ %d の分割数が10000個以上です！ > 横%d 縦%d"), 5, 200, 60);
  EXPECT_STREQ(formatted,
               "[ERROR] Number of divisions of the pictures 5 is greater than or equal to 10,000!  > W200 H60 ");
}

TEST_F(MessageCatalogueTest, GameIniTemplateDiffersOnlyInTheSoundComment) {
  // Fills the 13 placeholders, of which the sixth and seventh are strings and the rest integers. A
  // translation with another order or type would break this call. snprintf cuts at 600 bytes, so a
  // longer text would fail the comparison.
  auto format = [](const char* templ) {
    char out[600];
    std::snprintf(out, sizeof out, templ, 1, 0, 1, 3, 0, "proxy.example", "8080", 1, 0, 2, 0, 1, 0);
    return std::string(out);
  };
  const char16_t* key =
      u"Start=%d\nSoftModeFlag=%d\nWindowModeFlag=%d\nSEandBGM=%d  # 0:SE･BGMなし 1:SEのみ 2:BGMのみ 3:SE+BGMあり\n"
      u"FrameSkip=%d\nProxy=%s\nProxyPort=%s\nScreenShotFlag=%d\nF12_Reset=%d\nDisplay_Number=%d\n"
      u"Old_DirectX_Use=%d\nClipBoard_Use=%d\nMainText_to_ClipBoard=%d\n";
  SetLanguage(0);
  const std::string japanese = format(GetMessageTextUtf8(key));
  SetLanguage(1);
  const std::string english = format(GetMessageTextUtf8(key));
  // The lines after the sound setting, expected to be the same in both languages. Only the remark
  // behind "SEandBGM=3  # " differs.
  const std::string common =
      "FrameSkip=0\nProxy=proxy.example\nProxyPort=8080\nScreenShotFlag=1\nF12_Reset=0\nDisplay_Number=2\n"
      "Old_DirectX_Use=0\nClipBoard_Use=1\nMainText_to_ClipBoard=0\n";
  const std::string head = "Start=1\nSoftModeFlag=0\nWindowModeFlag=1\nSEandBGM=3  # ";
  EXPECT_EQ(japanese, head + Text(u8"0:SE･BGMなし 1:SEのみ 2:BGMのみ 3:SE+BGMあり\n") + common);
  EXPECT_EQ(english, head + "0:No Sound 1:Only SE 2:Only BGM 3:SE+BGM ON\n" + common);
}

TEST_F(MessageCatalogueTest, RingHoldsThirtyResults) {
  SetLanguage(0);
  // Thirty different keys that all have rows, so each lookup takes a slot. Earlier tests may have
  // left the ring at any position, which does not matter, as only the distance between lookups
  // counts.
  const char16_t* keys[30] = {u"ボタン1",  u"ボタン2",  u"ボタン3",  u"ボタン4",  u"ボタン5",  u"ボタン6",
                              u"ボタン7",  u"ボタン8",  u"ボタン9",  u"ボタン10", u"ボタン11", u"ボタン12",
                              u"ボタン13", u"ボタン14", u"ボタン15", u"左上",     u"中心",     u"左下",
                              u"右上",     u"右下",     u"中央上",   u"中央下",   u"左Shift",  u"右Shift",
                              u"左Ctrl",   u"右Ctrl",   u"左Alt",    u"右Alt",    u"なし",     u"ユーザDB"};
  std::vector<const char*> results;
  // Copies taken at once, to show later whether a slot was overwritten. The pointers alone could
  // not tell.
  std::vector<std::string> copies;
  for (const char16_t* key : keys) {
    results.push_back(GetMessageTextUtf8(key));
    copies.push_back(results.back());
  }
  for (size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i], copies[i]) << "result " << i;
  EXPECT_EQ(copies[9], Text(u8"ボタン10"));
  // The 31st result takes the slot of the 1st and leaves the 2nd.
  SetLanguage(1);
  // Both sides are char pointers, so this compares addresses: the new result must lie in the very
  // slot of the first one.
  EXPECT_EQ(GetMessageTextUtf8(u"Meiryo"), results[0]);
  EXPECT_STREQ(results[0], "MS Gothic");
  EXPECT_EQ(results[1], copies[1]);
}

TEST_F(MessageCatalogueTest, MissesNeitherUseNorAdvanceTheRing) {
  SetLanguage(1);
  const char* first = GetMessageTextUtf8(u"Meiryo");
  // Each turn makes one miss and one hit. With the lookup above that is 30 hits, exactly one lap;
  // if misses took slots too, the text in first would be overwritten midway.
  for (int i = 0; i < 29; ++i) {
    EXPECT_STREQ(GetMessageTextUtf8(u"no such key"), kError);
    EXPECT_STRNE(GetMessageTextUtf8(u"ボタン1"), "MS Gothic");
  }
  EXPECT_STREQ(first, "MS Gothic");
  // A known key under an unknown language also counts as a miss and takes no slot, so first still
  // holds its text.
  SetLanguage(7);
  EXPECT_STREQ(GetMessageTextUtf8(u"ボタン1"), kError);
  SetLanguage(1);
  EXPECT_STREQ(first, "MS Gothic");
  // The 31st hit returns to the first slot, which shows that none of the 30 misses moved the ring.
  EXPECT_EQ(GetMessageTextUtf8(u"■"), first);
  EXPECT_STREQ(first, "@");
}

// A ring slot holds finished text, so changing the language affects later lookups only and not
// pointers already handed out.
TEST_F(MessageCatalogueTest, LanguageChangeLeavesEarlierRingResults) {
  SetLanguage(0);
  const char* japanese = GetMessageTextUtf8(u"デバッグ");
  SetLanguage(1);
  EXPECT_STREQ(GetMessageTextUtf8(u"デバッグ"), "Debug Mode");
  EXPECT_EQ(std::string(japanese), Text(u8"デバッグ"));
}

TEST_F(MessageCatalogueTest, WideResultStaysUntilTheLanguageChanges) {
  SetLanguage(1);
  const char16_t* first = GetMessageTextWide(u"Delay Reset");
  // Compares addresses: asking again for the same key gives the same pointer, and the lookup of
  // another key in between leaves its text alone.
  EXPECT_EQ(GetMessageTextWide(u"Delay Reset"), first);
  GetMessageTextWide(u"New");
  EXPECT_EQ(std::u16string(first), u"Reset Delay");
  // The earlier pointer is not read after this change; the text is looked up anew.
  SetLanguage(0);
  EXPECT_EQ(std::u16string(GetMessageTextWide(u"Delay Reset")), u"Delay Reset");
}

TEST_F(MessageCatalogueTest, OtherLanguageValuesSelectNoTexts) {
  for (int32_t language : {2, -1, 100}) {
    SetLanguage(language);
    EXPECT_STREQ(GetMessageTextUtf8(u"エラー"), kError) << language;
    EXPECT_EQ(std::u16string(GetMessageTextWide(u"エラー")), u"<ERROR STRING>") << language;
  }
  SetLanguage(0);
  EXPECT_EQ(std::string(GetMessageTextUtf8(u"エラー")), Text(u8"エラー"));
  EXPECT_EQ(std::u16string(GetMessageTextWide(u"エラー")), u"エラー");
  // The key was just found in language 0, so this shows that an earlier hit is not served again
  // under an unknown language. Going back to 1 then works at once.
  SetLanguage(2);
  EXPECT_STREQ(GetMessageTextUtf8(u"エラー"), kError);
  SetLanguage(1);
  EXPECT_STREQ(GetMessageTextUtf8(u"エラー"), "Error");
  EXPECT_EQ(std::u16string(GetMessageTextWide(u"エラー")), u"Error");
}

TEST_F(MessageCatalogueTest, WorkerLookupsDuringLanguageChanges) {
  // A worker keeps looking up while the main thread flips the language and fills
  // the ring; every text it gets is whole and one of the row's two texts.
  const std::string japanese = Text(u8"前のインターネット接続が未終了です、以下のURLに接続できませんでした");
  const std::string english = "Internet connection is not saved, cannot access URL";
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread worker([&] {
    while (!stop.load()) {
      // Uses the copying form because the main thread makes 30 lookups after each language change,
      // a full lap that would refill any slot the worker still pointed to.
      const std::string text =
          GetMessageTextUtf8Copy(u"前のインターネット接続が未終了です、以下のURLに接続できませんでした");
      // The error text would count as bad as well, so the main thread may switch only between 0
      // and 1, as i & 1 does.
      if (text != japanese && text != english) bad.fetch_add(1);
    }
  });
  for (int i = 0; i < 2000; ++i) {
    SetLanguage(i & 1);
    for (int j = 0; j < 30; ++j) GetMessageTextUtf8(u"エラー");
  }
  // Has to come before the join, since the worker loops until it sees the flag. After the join the
  // count is final.
  stop.store(true);
  worker.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
