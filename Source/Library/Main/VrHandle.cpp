/*
 * Turns handle values into heap records through one slot table per type, with the tables kept in a
 * global array of managers. A type is registered first; allocation then picks a slot and a check
 * number, packs them with the type into the value and links the record into the type's list. A
 * lookup takes the value apart again and compares it with what the slot holds. Deletion waits for
 * a load job, runs the type's terminate callback, then unlinks the record, empties the slot and
 * frees the memory. Once a type is registered, its slots change under the type's lock, while
 * lookups take no lock.
 */
#include "Source/Library/Main/VrHandle.h"

#include <string>

#include "Source/Library/Main/VrASyncLoad.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"

namespace ViRer {

// Indexed by type. Entry 0 stays unused because type 0 is refused, so a value with empty type bits
// resolves to no record.
HandleTypeManager HandleTypeManagerTable[HANDLE_TYPE_NUM];

namespace {

constexpr const char* kSource = "VrHandle";
// A terminate callback that keeps its record makes the delete-all loop try
// that handle again; this many tries in a row and the loop moves on.
constexpr int kKeptDeleteRetryMax = 256;

HandleTypeManager* RegisteredManager(int type) {
  if (type <= 0 || type >= HANDLE_TYPE_NUM) return nullptr;
  HandleTypeManager* manager = &HandleTypeManagerTable[type];
  return manager->InitializeFlag != 0 ? manager : nullptr;
}

// Holds a type's lock for a scope, so early returns leave it too. FreeAllHandlesOfType calls
// FreeHandle with the lock held, so the same thread enters it twice and the section has to allow
// that.
class TypeLock {
 public:
  TypeLock(HandleTypeManager* manager, int line) : manager_(manager) {
    LibCriticalSection_Enter(&manager_->CriticalSection, kSource, line);
  }
  ~TypeLock() { LibCriticalSection_Leave(&manager_->CriticalSection); }
  TypeLock(const TypeLock&) = delete;
  TypeLock& operator=(const TypeLock&) = delete;

 private:
  HandleTypeManager* manager_;
};

std::u16string Decimal(int value) {
  std::u16string text;
  for (char c : std::to_string(value)) text.push_back(static_cast<char16_t>(c));
  return text;
}

std::u16string Hex8(int value) {
  static const char16_t digits[] = u"0123456789abcdef";
  std::u16string text(8, u'0');
  // Unsigned, so the shift brings in zeros from the left for a negative value as well.
  auto bits = static_cast<unsigned>(value);
  for (int i = 7; i >= 0; --i, bits >>= 4) text[i] = digits[bits & 15u];
  return text;
}

void LogLine(const std::u16string& text) { WriteLogUTF16LE((text + u"\n").c_str()); }

// The first slot that is free: after the highest used one when there is
// room, else the lowest free slot.
int FindFreeSlot(const HandleTypeManager& m) {
  // Taking the slot past the end needs no search and puts off reuse of holes. With MaxNum 4 and
  // slots 0 and 2 in use, EndIndex is 3 and slot 3 is given; the next call finds EndIndex at 4 and
  // scans to slot 1.
  if (m.EndIndex < m.MaxNum) return m.EndIndex;
  for (int i = 0; i < m.MaxNum; ++i)
    if (m.Handle[i] == nullptr) return i;
  return -1;
}

// The wanted handle's slot when the value names a free slot of this type.
bool WantedSlotIsFree(const HandleTypeManager& m, int wantedHandle) {
  // The sign has to be tested: -1, passed for "no wish", has all type bits set and would otherwise
  // match the mask of type 31.
  if (wantedHandle < 0 || (wantedHandle & HANDLE_TYPE_MASK) != m.HandleTypeMask) return false;
  const int index = GetHandleIndex(wantedHandle);
  return index < m.MaxNum && m.Handle[index] == nullptr;
}

void OccupySlot(HandleTypeManager& m, int index, HandleHeader* record) {
  m.Handle[index] = record;
  // An empty type has LowestUsedIndex 0, so the first record must set it whatever its slot; the
  // comparison alone would leave 0 when slot 5 is filled first.
  if (m.Num == 0 || index < m.LowestUsedIndex) m.LowestUsedIndex = index;
  if (index >= m.EndIndex) m.EndIndex = index + 1;
  m.Num += 1;
  AddHandleListNode(&m.ListFirst, &record->List, record->Handle, record);
}

void VacateSlot(HandleTypeManager& m, int index) {
  m.Handle[index] = nullptr;
  m.Num -= 1;
  // The two loops below have no bound of their own and stop at an occupied slot, so the empty type
  // must return here. With slots 2, 5 and 7 in use, emptying 7 takes EndIndex from 8 to 6, and
  // emptying 2 takes LowestUsedIndex to 5.
  if (m.Num == 0) {
    m.LowestUsedIndex = 0;
    m.EndIndex = 0;
    return;
  }
  while (m.Handle[m.LowestUsedIndex] == nullptr) m.LowestUsedIndex += 1;
  while (m.Handle[m.EndIndex - 1] == nullptr) m.EndIndex -= 1;
}

// Lets a record go without its terminate callback.
void ReleaseRecord(HandleTypeManager& m, HandleHeader* record) {
  // The int belongs to the caller and must still exist at this point. Unlinking and emptying the
  // slot both read the record, so its memory goes last.
  if (record->LostHandlePointer != nullptr) *record->LostHandlePointer = -1;
  SubHandleListNode(&record->List);
  VacateSlot(m, GetHandleIndex(record->Handle));
  FreeTrackedMemory(record);
}

// Completes a job still working on the record, as far as it can.
void WaitRecordJob(int handle) {
  // FreeHandle calls this before taking the lock itself and looks the record up again afterwards,
  // since the handle may be gone once the wait ends.
  HandleHeader* record = GetHandleRecord(handle);
  if (record != nullptr && record->ASyncLoadCount > 0 && record->ASyncJobIndex >= 0)
    WaitASyncLoadJobOnMainThread(record->ASyncJobIndex);
}

}  // namespace

// The pointer returned is good until the handle is deleted or resized; keep the handle value
// across such calls and look it up again.
HandleHeader* GetHandleRecordOfType(int handle, int type) {
  if (handle < 0 || type <= 0 || type >= HANDLE_TYPE_NUM) return nullptr;
  const HandleTypeManager& m = HandleTypeManagerTable[type];
  if (m.InitializeFlag == 0 || (handle & HANDLE_TYPE_MASK) != m.HandleTypeMask) return nullptr;
  const int index = GetHandleIndex(handle);
  if (index >= m.MaxNum) return nullptr;
  HandleHeader* record = m.Handle[index];
  // A value kept from a deleted handle fails here when its slot has since been given out with
  // another check number.
  if (record == nullptr || (record->CheckNumber << HANDLE_CHECK_SHIFT) != (handle & HANDLE_CHECK_MASK)) return nullptr;
  return record;
}

HandleHeader* GetHandleRecord(int handle) { return GetHandleRecordOfType(handle, GetHandleType(handle)); }

int RegisterHandleType(int type, int recordSize, int maxNum, HandleCallback initializeFunction,
                       HandleCallback terminateFunction, HandleCallback dumpInfoFunction, const WCHAR* name) {
  // The size test keeps room for the header that this manager writes into every record; the slot
  // limit is what 18 index bits can name.
  if (type <= 0 || type >= HANDLE_TYPE_NUM || maxNum <= 0 || maxNum > HANDLE_SLOT_MAX ||
      recordSize < static_cast<int>(sizeof(HandleHeader)))
    return -1;
  HandleTypeManager& m = HandleTypeManagerTable[type];
  // Registering twice is refused, as the reset below would lose the slot table of the live
  // handles.
  if (m.InitializeFlag != 0) return -1;
  auto** slots = static_cast<HandleHeader**>(
      AllocTrackedMemoryZero(sizeof(HandleHeader*) * static_cast<size_t>(maxNum), kSource, __LINE__));
  // The manager has not been touched yet, so a failure leaves the type unregistered.
  if (slots == nullptr) return -1;
  m = HandleTypeManager{};
  m.HandleTypeMask = type << HANDLE_TYPE_SHIFT;
  m.Handle = slots;
  m.MaxNum = maxNum;
  m.RecordSize = recordSize;
  m.InitializeFunction = initializeFunction;
  m.TerminateFunction = terminateFunction;
  m.DumpInfoFunction = dumpInfoFunction;
  // Copies at most 63 units; the reset above left zeros behind them, which end the name. A null
  // name stays empty.
  for (int i = 0; name != nullptr && name[i] != 0 && i < HANDLE_TYPE_NAME_LENGTH - 1; ++i) m.Name[i] = name[i];
  InitializeHandleList(&m.ListFirst, &m.ListLast);
  LibCriticalSection_Create(&m.CriticalSection);
  // Set last, because RegisteredManager hands the entry out as soon as it is set, and by then the
  // lock and list must exist.
  m.InitializeFlag = 1;
  return 0;
}

int UnregisterHandleType(int type) {
  HandleTypeManager* m = RegisteredManager(type);
  if (m == nullptr) return -1;
  // Runs the terminate callbacks, which free what the records own; the loop below skips them and
  // takes what is left.
  FreeAllHandlesOfType(type, nullptr);
  {
    TypeLock lock(m, __LINE__);
    // Records a terminate callback still keeps cannot outlive their type.
    while (m->Num > 0) ReleaseRecord(*m, m->Handle[m->LowestUsedIndex]);
    FreeTrackedMemory(m->Handle);
    m->Handle = nullptr;
    m->InitializeFlag = 0;
  }
  // The block above has ended, so the lock is no longer held when it is destroyed.
  LibCriticalSection_Destroy(&m->CriticalSection);
  *m = HandleTypeManager{};
  return 0;
}

int AllocateHandle(int type, int /*asyncFlag: loads run synchronously*/, int wantedHandle) {
  HandleTypeManager* m = RegisteredManager(type);
  if (m == nullptr) return -1;
  TypeLock lock(m, __LINE__);
  int index;
  int check;
  // A wanted value that is malformed, of another type or already in use is no error: the call goes
  // on to choose a slot itself.
  if (WantedSlotIsFree(*m, wantedHandle)) {
    index = GetHandleIndex(wantedHandle);
    // Taking the check bits from the wanted value makes the new handle equal to it; the type's own
    // counter does not move.
    check = (wantedHandle & HANDLE_CHECK_MASK) >> HANDLE_CHECK_SHIFT;
  } else {
    // The count test spares a scan of the whole table when the type is full.
    index = m->Num < m->MaxNum ? FindFreeSlot(*m) : -1;
    if (index < 0) {
      LogLine(std::u16string(m->Name) + u"ハンドルの数が限界数( " + Decimal(m->MaxNum) +
              u" )に達していて新たなハンドルを作成できません");
      return -1;
    }
    check = m->NextCheckNumber;
    // One counter serves the whole type, not one per slot, and goes from 255 back to 0 to fit its
    // 8 bits.
    m->NextCheckNumber = (check + 1) % HANDLE_CHECK_MAX;
  }
  auto* record =
      static_cast<HandleHeader*>(AllocTrackedMemoryZero(static_cast<size_t>(m->RecordSize), kSource, __LINE__));
  // No slot has been taken so far, so there is nothing to undo.
  if (record == nullptr) {
    LogLine(std::u16string(m->Name) + u"ハンドルのデータを格納するメモリ領域の確保に失敗しました");
    return -1;
  }
  record->CheckNumber = check;
  // Type 2, check 5 and slot 7 give 0x08000000 | 0x00140000 | 7 = 0x08140007.
  record->Handle = m->HandleTypeMask | (check << HANDLE_CHECK_SHIFT) | index;
  record->RecordSize = m->RecordSize;
  // The zero fill would name job 0, so "no job" has to be written.
  record->ASyncJobIndex = -1;
  OccupySlot(*m, index, record);
  // Called after the slot is filled, so the callback can already look its own handle up. Its
  // result is not used.
  if (m->InitializeFunction != nullptr) m->InitializeFunction(record);
  return record->Handle;
}

int FreeHandle(int handle) {
  if (GetHandleRecord(handle) == nullptr) return -1;
  WaitRecordJob(handle);
  HandleTypeManager* m = RegisteredManager(GetHandleType(handle));
  if (m == nullptr) return -1;
  TypeLock lock(m, __LINE__);
  // Looked up anew under the lock: another thread may have deleted or moved the record during the
  // wait.
  HandleHeader* record = GetHandleRecord(handle);
  if (record == nullptr) return -1;
  // The callback sees a record still in its slot, and a type without one counts as result 0.
  const int result = m->TerminateFunction != nullptr ? m->TerminateFunction(record) : 0;
  // Kept by the callback, or already deleted from inside it.
  if (result == 1 || GetHandleRecord(handle) != record) return 0;
  ReleaseRecord(*m, record);
  return 0;
}

int ReleaseHandleOfAnyType(int handle) { return FreeHandle(handle); }

int FreeAllHandlesOfType(int type, HandleCallback keepFilter) {
  HandleTypeManager* m = RegisteredManager(type);
  if (m == nullptr) return -1;
  TypeLock lock(m, __LINE__);
  // EndIndex is read again on every pass, since deletions lower it while the loop runs.
  for (int i = m->LowestUsedIndex; i < m->EndIndex; ++i) {
    for (int tries = 0;; ++tries) {
      HandleHeader* record = m->Handle[i];
      if (record == nullptr || (keepFilter != nullptr && keepFilter(record) != 0)) break;
      // Saved first, as the record's memory may be gone after FreeHandle.
      const int handle = record->Handle;
      FreeHandle(handle);
      // The value no longer resolves, so the deletion went through; otherwise the callback kept
      // the record and the same slot is tried again, filter included.
      if (GetHandleRecord(handle) == nullptr) break;
      if (tries + 1 >= kKeptDeleteRetryMax) {
        LogLine(std::u16string(m->Name) + u"ハンドル( " + Hex8(handle) + u" )の削除が " + Decimal(kKeptDeleteRetryMax) +
                u" 回続けて保留されたため削除を見送りました");
        break;
      }
    }
  }
  return 0;
}

int ResizeHandleRecord(int handle, int newSize) {
  HandleTypeManager* m = RegisteredManager(GetHandleType(handle));
  if (m == nullptr || newSize < static_cast<int>(sizeof(HandleHeader))) return -1;
  TypeLock lock(m, __LINE__);
  HandleHeader* record = GetHandleRecord(handle);
  if (record == nullptr) return -1;
  // Read before the reallocation, which may free the old block.
  const int oldSize = record->RecordSize;
  auto* moved =
      static_cast<HandleHeader*>(ReallocTrackedMemory(record, static_cast<size_t>(newSize), kSource, __LINE__));
  if (moved == nullptr) return -1;
  // Growing from 200 to 260 bytes clears bytes 200 to 259, so new fields start at zero as in a
  // fresh record.
  if (newSize > oldSize) MemFill(reinterpret_cast<BYTE*>(moved) + oldSize, 0, static_cast<size_t>(newSize - oldSize));
  moved->RecordSize = newSize;
  // The list node lies inside the record, so a move changes its address. Data, both neighbours and
  // the slot must all be pointed at the new block, or a walk or lookup would reach the old one.
  // Prev and Next are not null, because the list has a head and a tail node.
  moved->List.Data = moved;
  moved->List.Prev->Next = &moved->List;
  moved->List.Next->Prev = &moved->List;
  m->Handle[GetHandleIndex(handle)] = moved;
  return 0;
}

// The pointer is kept until the record goes and is written through then, so it must live as long
// as the handle; null turns the write off.
int SetHandleLostPointer(int handle, int* lostFlag) {
  HandleHeader* record = GetHandleRecord(handle);
  if (record == nullptr) return -1;
  record->LostHandlePointer = lostFlag;
  return 0;
}

// Shares one field with SetHandleLostPointer: the later call replaces the earlier pointer, and the
// int is set to -1 on deletion.
int SetHandleUserData(int handle, int* userData) { return SetHandleLostPointer(handle, userData); }

int IncHandleASyncLoadCount(int handle, int jobIndex) {
  HandleHeader* record = GetHandleRecord(handle);
  if (record == nullptr) return -1;
  record->ASyncLoadCount += 1;
  // Only the latest job is remembered; with several counted, it is the one FreeHandle waits for.
  record->ASyncJobIndex = jobIndex;
  return 0;
}

int DecHandleASyncLoadCount(int handle) {
  HandleHeader* record = GetHandleRecord(handle);
  if (record == nullptr) return -1;
  // The count stops at 0, and the job index is dropped only when it gets there: going from 2 to 1
  // keeps it.
  if (record->ASyncLoadCount > 0) record->ASyncLoadCount -= 1;
  if (record->ASyncLoadCount == 0) record->ASyncJobIndex = -1;
  return 0;
}

int IsHandleASyncLoading(int handle) {
  HandleHeader* record = GetHandleRecord(handle);
  if (record == nullptr) return -1;
  return record->ASyncLoadCount > 0 ? 1 : 0;
}

int WaitHandleASyncLoadEnd(int handle) {
  for (;;) {
    // Looked up in every round, because the handle may be deleted or its record moved during the
    // sleep.
    HandleHeader* record = GetHandleRecord(handle);
    if (record == nullptr) return -1;
    if (record->ASyncLoadCount <= 0) return 0;
    // Requests meant for the main thread must be served while it waits here, or a job that needs
    // one answered could not finish and the wait would not end.
    if (ASyncLoad_IsMainThread() != 0) ASyncLoad_ServeMainThreadRequests();
    Thread_Sleep(1);
  }
}

int DumpHandleInfo(int type) {
  HandleTypeManager* m = RegisteredManager(type);
  if (m == nullptr) return -1;
  TypeLock lock(m, __LINE__);
  LogLine(std::u16string(m->Name) + u"ハンドルの数: " + Decimal(m->Num));
  for (int i = m->LowestUsedIndex; i < m->EndIndex; ++i) {
    // The range may have holes left by deleted handles.
    HandleHeader* record = m->Handle[i];
    if (record != nullptr && m->DumpInfoFunction != nullptr) m->DumpInfoFunction(record);
  }
  return 0;
}

}  // namespace ViRer
