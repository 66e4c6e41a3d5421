/*
 * Exercises hashed strings, their narrow and wide conversions, the JSON values, the id table and
 * the render state against the tracked allocator. RecordRequest is hooked into that allocator,
 * logs the size of each request in g_Requests and refuses the ones picked by the two index
 * variables. Tests call Record() right before the step they measure, which empties the log and
 * restarts the numbering at 0. The fixture compares the tracked block count before and after each
 * test, so a leaked block fails the test even where its body checks nothing.
 */
#include "Source/Library/Main/VrUseCLibLive2DCubism4.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Source/Library/Main/VrChar.h"
#include "Source/Library/Main/VrMemory.h"

using namespace ViRer;

namespace {

// What the code asks of the tracked memory, and a way to refuse requests.
std::vector<size_t> g_Requests;
int g_RefuseFrom = -1;  // the request index from which every one fails; -1 none
int g_RefuseOnly = -1;  // the one request index that fails; -1 none

// True lets the request through. The index is the log's size before the push, so refused requests
// are numbered too. g_RefuseOnly wins when it is set: with 2, only the third request fails and
// g_RefuseFrom is not looked at.
bool RecordRequest(size_t size) {
  const int index = static_cast<int>(g_Requests.size());
  g_Requests.push_back(size);
  if (g_RefuseOnly >= 0) return index != g_RefuseOnly;
  return g_RefuseFrom < 0 || index < g_RefuseFrom;
}

class Live2DSupport : public ::testing::Test {
 protected:
  void SetUp() override {
    // The count must be taken before the test body makes anything, as TearDown compares against
    // it.
    blocks_ = GetTrackedMemoryAllocNum();
    Record();
  }
  void TearDown() override {
    SetTrackedMemoryRequestHook(nullptr);
    // The shared JSON values are globals that outlive the test body, so they have to go before the
    // count is compared. This also runs after tests that never made them or have already released
    // them.
    Live2D_ReleaseSharedJsonValues();
    EXPECT_EQ(GetTrackedMemoryAllocNum(), blocks_) << "everything made is freed";
  }
  // With no arguments the hook only records. The log is cleared first because refusal indices are
  // counted from its size.
  static void Record(int refuseFrom = -1, int refuseOnly = -1) {
    g_Requests.clear();
    g_RefuseFrom = refuseFrom;
    g_RefuseOnly = refuseOnly;
    SetTrackedMemoryRequestHook(&RecordRequest);
  }

 private:
  int blocks_ = 0;
};

// The hash rule computed apart: h = h x 31 + c(i) from the terminator down
// to the first byte, signed bytes, modulo 2^32; -1 is kept as -2.
int ReferenceHash(const std::string& text) {
  std::int64_t h = 0;
  // The loop test decrements i before the body runs, so the first pass sees i == text.size(), the
  // terminator, and the last pass sees i == 0.
  for (std::size_t i = text.size() + 1; i-- > 0;) {
    const std::int64_t c = i == text.size() ? 0 : static_cast<signed char>(text[i]);
    // The remainder keeps the sign of its left side, so a negative byte can leave h below zero and
    // the next line lifts it back. For "\xFF", h becomes -1, then 4294967295, which reads as -1 in
    // 32 bits and is returned as -2.
    h = (h * 31 + c) % (std::int64_t{1} << 32);
    if (h < 0) h += std::int64_t{1} << 32;
  }
  const int result = static_cast<int>(static_cast<std::uint32_t>(h));
  return result == -1 ? -2 : result;
}

TEST_F(Live2DSupport, HashFollowsTheRule) {
  struct Case {
    std::string text;
    int hash;
  };
  // The short rows carry literal numbers so that the rule is not checked only against
  // ReferenceHash. For "ab" the walk gives 0, then 98, then 98 x 31 + 97 = 3135.
  const Case cases[] = {
      {"", 0}, {"a", 97}, {"ab", 97 + 98 * 31}, {"\xFF", -2},  // -1 is stored as -2
      {"\x80", -128}, {"ParamAngleX", ReferenceHash("ParamAngleX")},
      {std::string(80, 'z') + "\xE3\x81\x82", ReferenceHash(std::string(80, 'z') + "\xE3\x81\x82")},
  };
  for (const Case& c : cases) {
    D_csmString text(c.text.c_str());
    EXPECT_EQ(text.Hash, c.hash) << c.text;
    EXPECT_EQ(D_csmString::ComputeHash(c.text.c_str(), int(c.text.size())), ReferenceHash(c.text)) << c.text;
    EXPECT_EQ(text.Length, int(c.text.size()));
    EXPECT_EQ(std::string(text.GetRawString()), c.text);
  }
}

TEST_F(Live2DSupport, TextsFromSixtyThreeBytesLiveInTheHeap) {
  struct Case {
    int length;
    bool heap;
  };
  // 62 and 63 are the two sides of the limit: the first stays in InlineText, the second asks for
  // 64 bytes, its terminator included.
  for (const Case& c : {Case{0, false}, Case{1, false}, Case{62, false}, Case{63, true}, Case{200, true}}) {
    const std::string bytes(std::size_t(c.length), 'q');
    // The log is emptied before the string is built, so it holds the constructor's requests and
    // nothing else.
    Record();
    {
      D_csmString text(bytes.c_str());
      EXPECT_EQ(text.HeapText != nullptr, c.heap) << c.length;
      EXPECT_EQ(std::string(text.GetRawString()), bytes);
      if (c.heap) {
        ASSERT_EQ(g_Requests.size(), 1u);
        EXPECT_EQ(g_Requests[0], std::size_t(c.length + 1));
      } else {
        EXPECT_TRUE(g_Requests.empty()) << c.length;
        EXPECT_EQ(text.GetRawString(), text.InlineText);
      }
    }
  }
  // Without memory for the heap text the string stays empty.
  Record(0);
  // Length and Hash stay 0 as well, so a string whose buffer was refused looks like an empty one,
  // not like a 70-byte text with no bytes behind it.
  D_csmString refused(std::string(70, 'r').c_str());
  EXPECT_EQ(refused.Length, 0);
  EXPECT_EQ(refused.Hash, 0);
  EXPECT_STREQ(refused.GetRawString(), "");
}

TEST_F(Live2DSupport, ConversionsStayInlineUpToTheirBufferAndGoToTheHeapBeyond) {
  SetupDefaultCharCodeFormat();
  struct Case {
    int length;           // ASCII bytes
    size_t narrowHeap;    // bytes asked for the narrow text, 0 inline
    size_t wideHeap;      // bytes asked for the wide text, 0 inline
  };
  // The two conversions leave their inline buffers at different lengths: narrow at 63 characters,
  // wide at 127. Both heap sizes count the terminator, and the wide one counts two bytes a unit:
  // 127 characters ask for 128 and (127 + 1) x 2 = 256 bytes.
  const Case cases[] = {
      {0, 0, 0}, {62, 0, 0}, {63, 64, 0}, {126, 127, 0}, {127, 128, 256}, {150, 151, 302},
  };
  for (const Case& c : cases) {
    const std::string bytes(std::size_t(c.length), 'w');
    D_csmString text(bytes.c_str());
    // Recording starts after the string is built, which keeps its own heap buffer (from 63 bytes
    // on) out of the conversion's log.
    Record();
    const char* narrow = text.GetNarrowString();
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(std::string(narrow), bytes);
    EXPECT_EQ(narrow == text.Narrow.Inline, c.narrowHeap == 0) << c.length;
    EXPECT_EQ(text.Narrow.Length, c.length);
    const WCHAR* wide = text.GetWideString();
    ASSERT_NE(wide, nullptr);
    // Widening byte by byte gives the right UTF-16 only because the text is ASCII.
    EXPECT_EQ(std::u16string(wide), std::u16string(bytes.begin(), bytes.end()));
    EXPECT_EQ(wide == text.Wide.Inline, c.wideHeap == 0) << c.length;
    // The order matters in the comparison below: the narrow text was asked for first, so its
    // request comes first.
    std::vector<size_t> expected;
    if (c.narrowHeap) expected.push_back(c.narrowHeap);
    if (c.wideHeap) expected.push_back(c.wideHeap);
    EXPECT_EQ(g_Requests, expected) << c.length;
    // Made once: asking again asks nothing more.
    EXPECT_EQ(text.GetNarrowString(), narrow);
    EXPECT_EQ(text.GetWideString(), wide);
    EXPECT_EQ(g_Requests, expected);
  }
}

TEST_F(Live2DSupport, ConversionsReachTheLibrarysCodes) {
  SetupDefaultCharCodeFormat();
  D_csmString text("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");  // three kanji in UTF-8
  char expected[16] = {};
  // The expected narrow text goes through the library's own conversion, so the check holds for
  // whichever narrow code is set. The wide text is compared with fixed UTF-16 units.
  ConvertCharCodeString(text.GetRawString(), VR_CHARCODE_UTF8, expected, sizeof expected, GetNarrowCharCodeFormat());
  EXPECT_STREQ(text.GetNarrowString(), expected);
  EXPECT_EQ(std::u16string(text.GetWideString()), u"\u65E5\u672C\u8A9E");
  // A new text drops the old conversions.
  text = "abc";
  // Both conversions were made for the kanji above, so a stale one would show here.
  EXPECT_STREQ(text.GetNarrowString(), "abc");
  EXPECT_EQ(std::u16string(text.GetWideString()), u"abc");
}

TEST_F(Live2DSupport, AConversionWithoutHeapMemoryGivesNull) {
  D_csmString text(std::string(150, 'n').c_str());
  // Refusal starts after the constructor has its heap buffer, so only the conversions fail. 150
  // characters is past the inline limit of both.
  Record(0);
  EXPECT_EQ(text.GetNarrowString(), nullptr);
  // Valid is 1 although there is no text: it tells that the conversion was tried, not that it
  // succeeded. Callers have to test the returned pointer.
  EXPECT_EQ(text.Narrow.Valid, 1);
  EXPECT_EQ(text.GetWideString(), nullptr);
  EXPECT_EQ(text.Wide.Valid, 1);
}

TEST_F(Live2DSupport, AssignmentClearAndComparison) {
  D_csmString a("alpha");
  D_csmString b(std::string(90, 'b').c_str());
  // Gives b a conversion to lose, on top of its 90-byte heap text, so the assignment has both to
  // drop.
  b.GetWideString();
  b = a;
  EXPECT_EQ(b.Length, 5);
  EXPECT_EQ(b.Hash, a.Hash);
  EXPECT_EQ(b.HeapText, nullptr);
  EXPECT_EQ(b.Wide.Valid, 0) << "the conversions are dropped";
  EXPECT_TRUE(b.EqualsString(a));
  b = "";
  EXPECT_EQ(b.Length, 0);
  EXPECT_EQ(b.Hash, 0);

  struct Case {
    const char* text;
    const char* other;
    bool equal;
  };
  // A prefix is unequal in either direction, and a null text is unequal rather than an error.
  const Case cases[] = {
      {"alpha", "alpha", true}, {"alpha", "alphb", false}, {"alpha", "alph", false},
      {"alpha", "alphaa", false}, {"", "", true}, {"alpha", nullptr, false},
  };
  for (const Case& c : cases) EXPECT_EQ(D_csmString(c.text).Equals(c.other), c.equal) << c.text;

  // A long text assigned takes a heap buffer of its own.
  const std::string longText(90, 'L');
  {
    D_csmString source(longText.c_str());
    D_csmString copy;
    copy = source;
    EXPECT_NE(copy.HeapText, nullptr);
    EXPECT_NE(copy.HeapText, source.HeapText);
    EXPECT_EQ(std::string(copy.GetRawString()), longText);
    EXPECT_EQ(copy.Hash, source.Hash);
    // Changing the source after the copy shows that the two share no buffer.
    source = "short";
    EXPECT_EQ(std::string(copy.GetRawString()), longText);
  }

  D_csmString cleared(std::string(64, 'c').c_str());
  cleared.Clear();
  EXPECT_EQ(cleared.Length, 0);
  EXPECT_EQ(cleared.HeapText, nullptr);
  EXPECT_STREQ(cleared.GetRawString(), "");
}

TEST_F(Live2DSupport, VectorDestructionDestroysItsStringsAndFreesTheStorage) {
  auto* vector = NewTrackedObject<D_csmVector<D_csmString>>(LIVE2D_SUPPORT_SOURCE, __LINE__);
  ASSERT_NE(vector, nullptr);
  // The vector is filled by hand: raw storage for four strings, of which three are constructed.
  // Destruction has to go by Size, since the fourth slot never held a string.
  vector->Capacity = 4;
  vector->Elements = static_cast<D_csmString*>(AllocTrackedMemory(sizeof(D_csmString) * 4, "test", __LINE__));
  // Lengths 70 to 72 put each string's text in the heap, so a destructor that is not run leaves a
  // tracked block behind.
  for (int i = 0; i < 3; ++i) new (&vector->Elements[i]) D_csmString(std::string(70 + i, 'v').c_str());
  vector->Size = 3;
  vector->Elements[1].GetNarrowString();  // a heap conversion too
  DeleteTrackedObject(vector);            // the fixture checks that nothing stays
  // DeleteTrackedObject also sets the caller's pointer to null.
  EXPECT_EQ(vector, nullptr);

  D_csmVector<D_CubismRenderState_ViRer::Stored> stored;
  stored.Elements = static_cast<D_CubismRenderState_ViRer::Stored*>(
      AllocTrackedMemory(sizeof(D_CubismRenderState_ViRer::Stored) * 2, "test", __LINE__));
  stored.Size = stored.Capacity = 2;
  // After Clear() the vector is back to null and zeros, so its destructor at the end of the test
  // has no storage left to free.
  stored.Clear();
  EXPECT_EQ(stored.Elements, nullptr);
  EXPECT_EQ(stored.Size, 0);
  EXPECT_EQ(stored.Capacity, 0);
}

// One row per value: the answers that are not the same for every kind.
TEST_F(Live2DSupport, JsonValuesAnswerByTheirKind) {
  Live2D_CreateSharedJsonValues();
  LIVE2D_SHARED_JSON_VALUES& shared = g_Live2DJsonValues;
  D_JsonString string("text");
  D_JsonError privateError(D_csmString("oops"), false);
  struct Case {
    D_JsonValue* value;
    const char* text;
    // asBoolean is the answer expected from ToBoolean(true); for kinds that are not boolean it is
    // therefore just that default.
    bool error, null, boolean, isString, sharedValue, asBoolean;
  };
  // Both errors count as strings, and only the shared instances report themselves as shared. The
  // string and privateError live on the stack and do not.
  const Case cases[] = {
      {shared.TrueValue, "true", false, false, true, false, true, true},
      {shared.FalseValue, "false", false, false, true, false, true, false},
      {&string, "text", false, false, false, true, false, true},
      {shared.ErrorValue, "ERROR", true, false, false, true, true, true},
      {&privateError, "oops", true, false, false, true, false, true},
      {shared.NullValue, "D_JsonNullValue", false, true, false, false, true, true},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.value, nullptr) << c.text;
    D_JsonValue& v = *c.value;
    EXPECT_STREQ(v.GetRawString(), c.text);
    EXPECT_STREQ(v.GetNarrowString(), c.text);
    const std::string text = c.text;
    EXPECT_EQ(std::u16string(v.GetWideString()), std::u16string(text.begin(), text.end()));
    EXPECT_EQ(v.IsError(), c.error) << c.text;
    EXPECT_EQ(v.IsNull(), c.null) << c.text;
    EXPECT_EQ(v.IsBoolean(), c.boolean) << c.text;
    EXPECT_EQ(v.IsString(), c.isString) << c.text;
    EXPECT_EQ(v.IsShared(), c.sharedValue) << c.text;
    // A boolean answers with its value whatever the default; others with the default.
    EXPECT_EQ(v.ToBoolean(true), c.asBoolean) << c.text;
    EXPECT_EQ(v.ToBoolean(false), c.boolean ? c.asBoolean : false) << c.text;
    // A value that is not boolean equals neither true nor false, so both calls give false for it.
    EXPECT_EQ(v.EqualsBoolean(true), c.boolean && c.asBoolean) << c.text;
    EXPECT_EQ(v.EqualsBoolean(false), c.boolean && !c.asBoolean) << c.text;
    // The text alone is not enough: the true value reads "true" but does not equal the text
    // "true", as it is not a string kind.
    EXPECT_EQ(v.EqualsText(c.text), c.isString) << c.text;
    EXPECT_EQ(v.ToInt(7), 7);
    EXPECT_EQ(v.ToFloat(2.5f), 2.5f);
    EXPECT_EQ(v.GetSize(), 0);
    // Only the address of marker matters. A value without elements or members hands back the very
    // pointer it was given.
    int marker = 0;
    EXPECT_EQ(v.GetElements(&marker), &marker);
    EXPECT_EQ(v.GetMembers(&marker), &marker);
    EXPECT_EQ(v.GetKeys(), shared.EmptyKeyList);
    EXPECT_FALSE(v.IsNumber() || v.IsArray() || v.IsMap() || v.EqualsNumber(0.0f) || v.EqualsInteger(0));
  }
}

TEST_F(Live2DSupport, LookupsGiveTheSharedErrorWhichTakesTheMismatchTextOnce) {
  Live2D_CreateSharedJsonValues();
  D_JsonError* error = g_Live2DJsonValues.ErrorValue;
  D_JsonString string("x");
  EXPECT_EQ(string.ElementAt(3), error);
  EXPECT_EQ(g_Live2DJsonValues.TrueValue->MemberOf("key"), error);
  EXPECT_STREQ(error->GetRawString(), "ERROR") << "the first two lookups leave the text";
  // On a value that is not an error the call changes no text and still returns the shared error.
  EXPECT_EQ(g_Live2DJsonValues.NullValue->SetErrorText("other"), error);
  EXPECT_STREQ(error->GetRawString(), "ERROR");
  // This overload, which takes a D_csmString key, is the one that writes the mismatch text. The
  // error object is shared, so the new text stays for later lookups.
  EXPECT_EQ(string.MemberOf(D_csmString("key")), error);
  EXPECT_STREQ(error->GetRawString(), "D_JsonError:type mismatch");
  EXPECT_EQ(string.ElementAt(0), error);
  EXPECT_STREQ(error->GetRawString(), "D_JsonError:type mismatch");

  D_JsonError own(D_csmString("mine"), false);
  // An error that is not shared does take the new text, and returns itself.
  EXPECT_EQ(own.SetErrorText("changed"), &own);
  EXPECT_STREQ(own.GetRawString(), "changed");
}

TEST_F(Live2DSupport, StringEqualityNeedsTheSameHash) {
  D_JsonString value("same");
  D_csmString other("same");
  EXPECT_TRUE(value.EqualsString(other));
  // The hash is spoiled by hand, leaving bytes and length equal, to show that the hash takes part
  // in the comparison.
  other.Hash += 1;
  EXPECT_FALSE(value.EqualsString(other)) << "equal text, other hash";
  D_csmString forged("sane");
  // The opposite case: with length and hash made equal, only the bytes can tell "sane" from
  // "same".
  forged.Hash = value.TextBuffer.Hash;
  EXPECT_FALSE(value.EqualsString(forged)) << "same length and hash, other bytes";
}

TEST_F(Live2DSupport, SharedValuesAreMadeInOrderAndAMissingOneStaysNull) {
  Live2D_CreateSharedJsonValues();
  LIVE2D_SHARED_JSON_VALUES& shared = g_Live2DJsonValues;
  ASSERT_NE(shared.TrueValue, nullptr);
  EXPECT_EQ(shared.TrueValue->Value, 1);
  EXPECT_EQ(shared.FalseValue->Value, 0);
  EXPECT_EQ(shared.ErrorValue->Shared, 1);
  EXPECT_EQ(shared.TrueValue->TextBuffer.Length, 0) << "a boolean's text is made when asked";
  ASSERT_NE(shared.EmptyKeyList, nullptr);
  EXPECT_EQ(shared.EmptyKeyList->Elements, nullptr);
  EXPECT_EQ(shared.EmptyKeyList->Size, 0);
  // Releasing sets the global pointers to null, which lets the values be made again below and lets
  // TearDown release once more.
  Live2D_ReleaseSharedJsonValues();
  EXPECT_EQ(shared.TrueValue, nullptr);
  EXPECT_EQ(shared.EmptyKeyList, nullptr);

  // Requests: true, false, error, null, key list; the error value is the
  // third.  Refusing it leaves the others.
  Record(-1, 2);
  Live2D_CreateSharedJsonValues();
  // Five requests are logged although the third was refused: creation goes on past a failure.
  EXPECT_EQ(g_Requests.size(), 5u);
  EXPECT_NE(shared.TrueValue, nullptr);
  EXPECT_NE(shared.FalseValue, nullptr);
  EXPECT_EQ(shared.ErrorValue, nullptr);
  EXPECT_NE(shared.NullValue, nullptr);
  EXPECT_NE(shared.EmptyKeyList, nullptr);
  // Without the error value the lookups answer null.
  EXPECT_EQ(shared.TrueValue->ElementAt(0), nullptr);
  EXPECT_EQ(shared.TrueValue->MemberOf(D_csmString("k")), nullptr);
}

TEST_F(Live2DSupport, IdTableStartsEmptyAndDeletesItsStrings) {
  LIVE2D_ID_TABLE* table = Live2D_CreateIdTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->IdNum, 0);
  for (D_csmString* id : table->Ids) ASSERT_EQ(id, nullptr);
  table->Ids[0] = NewTrackedObject<D_csmString>(LIVE2D_SUPPORT_SOURCE, __LINE__, "ParamAngleX");
  // 100 bytes puts this id's text in the heap, so deleting the table must run the string's
  // destructor and not merely free the object.
  table->Ids[2] = NewTrackedObject<D_csmString>(LIVE2D_SUPPORT_SOURCE, __LINE__, std::string(100, 'i').c_str());
  table->IdNum = 3;  // the second entry stays null
  // Entering and leaving shows that the table comes with its critical section ready for use.
  LibCriticalSection_Enter(&table->CriticalSection, __FILE__, __LINE__);
  LibCriticalSection_Leave(&table->CriticalSection);
  Live2D_DeleteIdTable(table);  // the fixture checks that nothing stays
  Live2D_DeleteIdTable(nullptr);

  Record(0);
  EXPECT_EQ(Live2D_CreateIdTable(), nullptr);
}

TEST_F(Live2DSupport, RenderStateAndSharedObjectAreDeletedWhenPresent) {
  Live2D_DeleteRenderState();  // both absent: nothing happens
  g_Live2DRenderState = NewTrackedObject<D_CubismRenderState_ViRer>(LIVE2D_SUPPORT_SOURCE, __LINE__);
  ASSERT_NE(g_Live2DRenderState, nullptr);
  auto& stored = g_Live2DRenderState->StoredStates;
  // This array belongs to the render state. The test never frees it, so the fixture's count fails
  // unless deleting the state does.
  stored.Elements = static_cast<D_CubismRenderState_ViRer::Stored*>(
      AllocTrackedMemory(sizeof(D_CubismRenderState_ViRer::Stored) * 3, "test", __LINE__));
  stored.Size = stored.Capacity = 3;
  g_Live2DSharedObject = NewTrackedObject<D_Live2DFrameworkObject>(LIVE2D_SUPPORT_SOURCE, __LINE__);
  // One call deletes both globals and sets both to null.
  Live2D_DeleteRenderState();
  EXPECT_EQ(g_Live2DRenderState, nullptr);
  EXPECT_EQ(g_Live2DSharedObject, nullptr);
}

}  // namespace
