#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Source/Library/Main/VrHandle.h"
#include "tests/fixtures/LogCapture.h"
#include "Source/Library/Main/VrMemory.h"

using namespace ViRer;

namespace {

constexpr int kType = 5;
constexpr int kOtherType = 6;

struct TestRecord {
  HandleHeader Header;
  int Value;
  int KeepCount;  // terminate calls that still keep the record
};

std::vector<int> g_Terminated;  // slots, in the order their records were let go
int g_TerminateCalls = 0;
bool g_InitSawZeroedRecord = true;

int InitRecord(HandleHeader* header) {
  auto* record = reinterpret_cast<TestRecord*>(header);
  g_InitSawZeroedRecord = g_InitSawZeroedRecord && record->Value == 0 && record->KeepCount == 0 &&
                          GetHandleRecord(header->Handle) == header;
  return 0;
}

constexpr int kCascadeValue = 1000;
int g_CascadePartner = -1;  // deleted by the terminate callback of a record holding kCascadeValue

int TerminateRecord(HandleHeader* header) {
  auto* record = reinterpret_cast<TestRecord*>(header);
  g_TerminateCalls += 1;
  if (record->KeepCount != 0) {
    if (record->KeepCount > 0) record->KeepCount -= 1;
    return 1;
  }
  g_Terminated.push_back(GetHandleIndex(header->Handle));
  if (record->Value == kCascadeValue) FreeHandle(g_CascadePartner);
  return 0;
}

int KeepEven(HandleHeader* header) { return reinterpret_cast<TestRecord*>(header)->Value % 2 == 0 ? 1 : 0; }

TestRecord* Record(int handle) { return reinterpret_cast<TestRecord*>(GetHandleRecordOfType(handle, kType)); }

class VrHandleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Terminated.clear();
    g_TerminateCalls = 0;
    g_InitSawZeroedRecord = true;
    ASSERT_EQ(RegisterHandleType(kType, sizeof(TestRecord), 8, InitRecord, TerminateRecord, nullptr, u"Test"), 0);
    ASSERT_EQ(RegisterHandleType(kOtherType, sizeof(TestRecord), 8, nullptr, nullptr, nullptr, u"Other"), 0);
  }
  void TearDown() override {
    UnregisterHandleType(kType);
    UnregisterHandleType(kOtherType);
  }
  int Make(int value) {
    const int handle = AllocateHandle(kType, 0, -1);
    if (handle >= 0) Record(handle)->Value = value;
    return handle;
  }
};

}  // namespace

TEST_F(VrHandleTest, HandleValueLayout) {
  const int first = Make(0);
  const int second = Make(0);
  EXPECT_EQ(first, (kType << 26) | (0 << 18) | 0);
  EXPECT_EQ(second, (kType << 26) | (1 << 18) | 1);
  EXPECT_EQ(Record(second)->Header.Handle, second);
  EXPECT_EQ(Record(second)->Header.CheckNumber, 1);
  EXPECT_EQ(Record(second)->Header.RecordSize, static_cast<int>(sizeof(TestRecord)));
  EXPECT_EQ(Record(second)->Header.ASyncJobIndex, -1);
  EXPECT_TRUE(g_InitSawZeroedRecord);
}

TEST_F(VrHandleTest, ValidationTable) {
  const int live = Make(1);
  const int stale = Make(2);
  ASSERT_EQ(FreeHandle(stale), 0);
  const int reused = Make(3);  // same slot, new check number
  ASSERT_EQ(GetHandleIndex(reused), GetHandleIndex(stale));
  ASSERT_NE(reused, stale);
  const int other = AllocateHandle(kOtherType, 0, -1);
  const int checkOfLive = live & HANDLE_CHECK_MASK;

  const struct {
    const char* what;
    int handle;
    int type;
    bool valid;
  } cases[] = {
      {"live handle", live, kType, true},
      {"reused slot", reused, kType, true},
      {"stale check number", stale, kType, false},
      {"type bits of another type", (live & ~HANDLE_TYPE_MASK) | (kOtherType << 26), kType, false},
      {"asked as another type", live, kOtherType, false},
      {"other type's handle asked as ours", other, kType, false},
      {"index at the maximum", (kType << 26) | checkOfLive | 8, kType, false},
      {"largest index", (kType << 26) | checkOfLive | HANDLE_INDEX_MASK, kType, false},
      {"empty slot", (kType << 26) | 5, kType, false},
      {"negative", -1, kType, false},
      {"sign bit with valid low bits", static_cast<int>(static_cast<unsigned>(live) | 0x80000000u), kType, false},
      {"unregistered type", (7 << 26) | 0, 7, false},
      {"type out of range", live, 40, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetHandleRecordOfType(c.handle, c.type) != nullptr, c.valid) << c.what;
  }
  EXPECT_EQ(GetHandleRecord(other), GetHandleRecordOfType(other, kOtherType));
  EXPECT_EQ(FreeHandle(stale), -1);
  EXPECT_EQ(Record(reused)->Value, 3);
  EXPECT_EQ(FreeHandle(-1), -1);
}

TEST_F(VrHandleTest, InvalidHandlesChangeNothing) {
  int lost = 7;
  const int h = Make(1);
  const int bad = h ^ (1 << 18);
  EXPECT_EQ(SetHandleLostPointer(bad, &lost), -1);
  EXPECT_EQ(SetHandleUserData(-5, &lost), -1);
  EXPECT_EQ(ResizeHandleRecord(bad, 256), -1);
  EXPECT_EQ(IncHandleASyncLoadCount(bad, 3), -1);
  EXPECT_EQ(IsHandleASyncLoading(bad), -1);
  EXPECT_EQ(WaitHandleASyncLoadEnd(bad), -1);
  EXPECT_EQ(FreeHandle(bad), -1);
  EXPECT_EQ(g_TerminateCalls, 0);
  EXPECT_EQ(Record(h)->Header.LostHandlePointer, nullptr);
  EXPECT_EQ(Record(h)->Header.ASyncLoadCount, 0);
  EXPECT_EQ(lost, 7);
}

TEST_F(VrHandleTest, DeleteWritesMinusOneThroughLostPointer) {
  int graph = Make(1);
  int variable = graph;
  ASSERT_EQ(SetHandleLostPointer(graph, &variable), 0);
  Record(graph)->KeepCount = 1;
  EXPECT_EQ(FreeHandle(graph), 0);  // kept by the terminate callback
  EXPECT_EQ(variable, graph);
  EXPECT_NE(Record(graph), nullptr);
  EXPECT_EQ(FreeHandle(graph), 0);
  EXPECT_EQ(variable, -1);
  EXPECT_EQ(Record(graph), nullptr);

  int cacheEntry = Make(2);
  ASSERT_EQ(SetHandleUserData(cacheEntry, &cacheEntry), 0);
  EXPECT_EQ(ReleaseHandleOfAnyType(cacheEntry), 0);
  EXPECT_EQ(cacheEntry, -1);
}

TEST_F(VrHandleTest, FreeAllWithKeepFilterLowestSlotFirst) {
  std::vector<int> handles;
  for (int i = 0; i < 6; ++i) handles.push_back(Make(i));
  ASSERT_EQ(FreeHandle(handles[2]), 0);
  g_Terminated.clear();
  ASSERT_EQ(FreeAllHandlesOfType(kType, KeepEven), 0);
  EXPECT_EQ(g_Terminated, (std::vector<int>{1, 3, 5}));
  for (int i : {0, 4}) EXPECT_NE(Record(handles[static_cast<size_t>(i)]), nullptr) << i;
  ASSERT_EQ(FreeAllHandlesOfType(kType, nullptr), 0);
  EXPECT_EQ(g_Terminated, (std::vector<int>{1, 3, 5, 0, 4}));
  EXPECT_EQ(HandleTypeManagerTable[kType].Num, 0);
  EXPECT_EQ(FreeAllHandlesOfType(9, nullptr), -1);
}

TEST_F(VrHandleTest, FreeAllRepeatsAKeptRecordUntilItGoes) {
  const int a = Make(1);
  const int b = Make(3);
  Record(a)->KeepCount = 2;
  ASSERT_EQ(FreeAllHandlesOfType(kType, nullptr), 0);
  EXPECT_EQ(g_TerminateCalls, 4);
  EXPECT_EQ(g_Terminated, (std::vector<int>{0, 1}));
  EXPECT_EQ(Record(a), nullptr);
  EXPECT_EQ(Record(b), nullptr);
}

TEST_F(VrHandleTest, FreeAllSurvivesCallbacksThatDeleteOtherHandles) {
  const int first = Make(kCascadeValue);
  const int middle = Make(1);
  g_CascadePartner = Make(2);
  const int last = Make(3);
  int lost = 0;
  SetHandleLostPointer(g_CascadePartner, &lost);
  ASSERT_EQ(FreeAllHandlesOfType(kType, nullptr), 0);
  EXPECT_EQ(g_Terminated, (std::vector<int>{0, 2, 1, 3}));
  EXPECT_EQ(lost, -1);
  for (int h : {first, middle, last}) EXPECT_EQ(Record(h), nullptr);
  EXPECT_EQ(HandleTypeManagerTable[kType].Num, 0);
  EXPECT_EQ(HandleTypeManagerTable[kType].EndIndex, 0);
}

TEST_F(VrHandleTest, FreeAllGivesUpOnARecordKeptForever) {
  const int stuck = Make(1);
  const int next = Make(3);
  int lost = 0;
  SetHandleLostPointer(stuck, &lost);
  Record(stuck)->KeepCount = -1;
  const std::u16string log = CaptureLibraryLog([] { EXPECT_EQ(FreeAllHandlesOfType(kType, nullptr), 0); });
  EXPECT_NE(log.find(u"Testハンドル"), std::u16string::npos);
  EXPECT_NE(Record(stuck), nullptr);
  EXPECT_EQ(Record(next), nullptr);
  // The end of the type tries once more, then lets it go.
  const int calls = g_TerminateCalls;
  ASSERT_EQ(UnregisterHandleType(kType), 0);
  EXPECT_EQ(lost, -1);
  EXPECT_EQ(g_TerminateCalls, calls + 256);
  EXPECT_EQ(GetHandleRecord(stuck), nullptr);
}

TEST_F(VrHandleTest, FullTypeLogsAndFails) {
  std::vector<int> handles;
  for (int i = 0; i < 8; ++i) handles.push_back(Make(i));
  int extra = 0;
  const std::u16string log = CaptureLibraryLog([&extra] { extra = AllocateHandle(kType, 0, -1); });
  EXPECT_EQ(extra, -1);
  EXPECT_NE(log.find(u"Testハンドルの数が限界数( 8 )に達していて新たなハンドルを作成できません"), std::u16string::npos);
  // A freed slot in the middle serves the next handle.
  ASSERT_EQ(FreeHandle(handles[3]), 0);
  const int again = Make(9);
  EXPECT_EQ(GetHandleIndex(again), 3);
  EXPECT_NE(again, handles[3]);
}

TEST_F(VrHandleTest, WantedValueReusesSlotAndCheck) {
  Make(0);
  const int h = Make(1);
  Make(2);
  ASSERT_EQ(FreeHandle(h), 0);
  EXPECT_EQ(AllocateHandle(kType, 0, h), h);
  // A wanted value whose slot is taken gets a fresh handle.
  const int fresh = AllocateHandle(kType, 0, h);
  EXPECT_GE(fresh, 0);
  EXPECT_NE(fresh, h);
  // So does one of another type.
  const int other = AllocateHandle(kOtherType, 0, -1);
  FreeHandle(other);
  const int mine = AllocateHandle(kType, 0, other);
  EXPECT_EQ(GetHandleType(mine), kType);
}

TEST_F(VrHandleTest, ResizeKeepsDataAndListLinks) {
  const int a = Make(1), b = Make(2), c = Make(3);
  ASSERT_EQ(ResizeHandleRecord(b, 4096), 0);
  auto* bytes = reinterpret_cast<BYTE*>(Record(b));
  EXPECT_EQ(Record(b)->Value, 2);
  EXPECT_EQ(Record(b)->Header.RecordSize, 4096);
  for (int i = static_cast<int>(sizeof(TestRecord)); i < 4096; ++i) ASSERT_EQ(bytes[i], 0) << i;
  const HandleTypeManager& m = HandleTypeManagerTable[kType];
  std::vector<int> walked;
  for (const HandleListNode* n = m.ListFirst.Next; n != &m.ListLast; n = n->Next) {
    EXPECT_EQ(n->Data, GetHandleRecord(n->Handle));
    EXPECT_EQ(n->Next->Prev, n);
    walked.push_back(n->Handle);
  }
  EXPECT_EQ(walked, (std::vector<int>{c, b, a}));
  EXPECT_EQ(ResizeHandleRecord(b, 8), -1);
  EXPECT_EQ(FreeAllHandlesOfType(kType, nullptr), 0);
}

TEST_F(VrHandleTest, RegisterRefusals) {
  EXPECT_EQ(RegisterHandleType(kType, sizeof(TestRecord), 8, nullptr, nullptr, nullptr, u"Again"), -1);
  EXPECT_EQ(RegisterHandleType(0, sizeof(TestRecord), 8, nullptr, nullptr, nullptr, u"Zero"), -1);
  EXPECT_EQ(RegisterHandleType(32, sizeof(TestRecord), 8, nullptr, nullptr, nullptr, u"Wide"), -1);
  EXPECT_EQ(RegisterHandleType(9, sizeof(TestRecord), HANDLE_SLOT_MAX + 1, nullptr, nullptr, nullptr, u"Big"), -1);
  EXPECT_EQ(RegisterHandleType(9, 4, 8, nullptr, nullptr, nullptr, u"Small"), -1);
  EXPECT_EQ(UnregisterHandleType(9), -1);
  EXPECT_EQ(AllocateHandle(9, 0, -1), -1);
}

TEST_F(VrHandleTest, UnregisterFreesEverythingItAllocated) {
  const int before = GetTrackedMemoryAllocNum();
  ASSERT_EQ(RegisterHandleType(9, sizeof(TestRecord), 1000, nullptr, nullptr, nullptr, u"Count"), 0);
  for (int i = 0; i < 10; ++i) AllocateHandle(9, 0, -1);
  ASSERT_EQ(UnregisterHandleType(9), 0);
  EXPECT_EQ(GetTrackedMemoryAllocNum(), before);
  EXPECT_EQ(HandleTypeManagerTable[9].InitializeFlag, 0);
}

TEST_F(VrHandleTest, ASyncLoadCount) {
  const int h = Make(1);
  EXPECT_EQ(IsHandleASyncLoading(h), 0);
  ASSERT_EQ(IncHandleASyncLoadCount(h, 12), 0);
  ASSERT_EQ(IncHandleASyncLoadCount(h, 12), 0);
  EXPECT_EQ(IsHandleASyncLoading(h), 1);
  EXPECT_EQ(Record(h)->Header.ASyncJobIndex, 12);
  DecHandleASyncLoadCount(h);
  EXPECT_EQ(IsHandleASyncLoading(h), 1);
  DecHandleASyncLoadCount(h);
  DecHandleASyncLoadCount(h);
  EXPECT_EQ(Record(h)->Header.ASyncLoadCount, 0);
  EXPECT_EQ(Record(h)->Header.ASyncJobIndex, -1);
  EXPECT_EQ(WaitHandleASyncLoadEnd(h), 0);
}

TEST(VrHandleList, AddPutsNodeBehindHeadAndSubUnlinks) {
  HandleListNode first, last, a, b, c;
  InitializeHandleList(&first, &last);
  int payload = 0;
  AddHandleListNode(&first, &a, 1, &payload);
  AddHandleListNode(&first, &b, 2, nullptr);
  AddHandleListNode(&a, &c, 3, nullptr);  // behind any node, not just the head
  std::vector<int> order;
  for (HandleListNode* n = first.Next; n != &last; n = n->Next) order.push_back(n->Handle);
  EXPECT_EQ(order, (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(a.Data, &payload);
  SubHandleListNode(&a);
  order.clear();
  for (HandleListNode* n = last.Prev; n != &first; n = n->Prev) order.push_back(n->Handle);
  EXPECT_EQ(order, (std::vector<int>{3, 2}));
}

TEST(VrHandleList, UnlinkLeavesTheNodesOwnLinks) {
  ListNode first, last, a, b;
  InitializeList(&first, &last);
  int owner = 0;
  InsertListNodeAtHead(&first, &a, &owner);
  InsertListNodeAtHead(&first, &b, nullptr);
  EXPECT_EQ(first.Next, &b);
  EXPECT_EQ(b.Next, &a);
  EXPECT_EQ(a.Owner, &owner);
  EXPECT_EQ(UnlinkListNode(&b), 0);
  EXPECT_EQ(first.Next, &a);
  EXPECT_EQ(a.Prev, &first);
  EXPECT_EQ(b.Prev, &first);
  EXPECT_EQ(b.Next, &a);
}
