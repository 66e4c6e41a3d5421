// The handle manager: every media object is a record behind a 32-bit handle
// value.  Bits 0-17 hold the slot, bits 18-25 a check number that changes
// whenever a slot is reused, bits 26-30 the handle type.  Negative values
// are never valid.
#pragma once

#include "platform/base/WinTypes.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"

namespace ViRer {

inline constexpr int HANDLE_TYPE_SHIFT = 26;
inline constexpr int HANDLE_CHECK_SHIFT = 18;
inline constexpr int HANDLE_INDEX_MASK = 0x0003FFFF;
inline constexpr int HANDLE_CHECK_MASK = 0x03FC0000;
inline constexpr int HANDLE_TYPE_MASK = 0x7C000000;
inline constexpr int HANDLE_CHECK_MAX = 256;
inline constexpr int HANDLE_SLOT_MAX = HANDLE_INDEX_MASK + 1;
inline constexpr int HANDLE_TYPE_NUM = 32;
inline constexpr int HANDLE_TYPE_NAME_LENGTH = 64;

// Node of a handle list.  A list is a head node and a tail node linked to
// each other; a walk from the head follows Next until the tail.
struct HandleListNode {
  int Handle;
  void* Data;
  HandleListNode* Prev;
  HandleListNode* Next;
};

// Node of a list of plain owners (the sound mixer's buffer list).
struct ListNode {
  void* Owner;
  ListNode* Prev;
  ListNode* Next;
};

// Begins every handle record; the type's own fields follow it.
struct HandleHeader {
  int CheckNumber;         // 0-255; compared, shifted left by 18, with bits 18-25
  int Handle;              // the handle value
  int RecordSize;          // bytes of the whole record, header included
  int* LostHandlePointer;  // user data: written -1 when the handle is deleted
  int ASyncLoadCount;      // above 0 while a load job works on the record
  int ASyncJobIndex;       // that job, -1 when none
  int ASyncResult;         // a job stores its result here
  HandleListNode List;     // node in the type's list of live handles
};

using HandleCallback = int (*)(HandleHeader* record);

// Per-type bookkeeping.  The slot table has MaxNum entries; the live slots
// lie from LowestUsedIndex up to EndIndex - 1 (EndIndex is one past the
// highest used slot, 0 when the type holds no handle).
struct HandleTypeManager {
  int InitializeFlag;
  int HandleTypeMask;  // type << 26
  HandleHeader** Handle;
  int MaxNum;
  int Num;
  int LowestUsedIndex;
  int EndIndex;
  int NextCheckNumber;
  int RecordSize;
  LibCriticalSection CriticalSection;
  HandleCallback InitializeFunction;
  HandleCallback TerminateFunction;
  HandleCallback DumpInfoFunction;
  WCHAR Name[HANDLE_TYPE_NAME_LENGTH];
  HandleListNode ListFirst;
  HandleListNode ListLast;
};

extern HandleTypeManager HandleTypeManagerTable[HANDLE_TYPE_NUM];

inline int GetHandleType(int handle) { return (handle & HANDLE_TYPE_MASK) >> HANDLE_TYPE_SHIFT; }
inline int GetHandleIndex(int handle) { return handle & HANDLE_INDEX_MASK; }

// The record of a valid handle of the given type, or null: the type is
// registered, the value not negative, its type bits name the type, its slot
// lies below the maximum and is occupied, and the check numbers agree.
HandleHeader* GetHandleRecordOfType(int handle, int type);
// The same for a handle of any type.
HandleHeader* GetHandleRecord(int handle);

// type 1-31, record size including the header, at most 262144 handles.
// 0, or -1 when already registered, the arguments are out of range or the
// slot table cannot be allocated.
int RegisterHandleType(int type, int recordSize, int maxNum, HandleCallback initializeFunction,
                       HandleCallback terminateFunction, HandleCallback dumpInfoFunction, const WCHAR* name);
// Deletes every handle of the type and frees its tables and lock.
int UnregisterHandleType(int type);

// A new handle with a zero-filled record, header set, linked and passed
// through the init callback; with a wanted handle value whose slot is free
// that slot and check number are used.  -1 when the type is not registered,
// is full or no memory is left.
int AllocateHandle(int type, int asyncFlag, int wantedHandle);
// Deletes a handle of any type: waits for its load job, runs the terminate
// callback (a result of 1 keeps the record and the handle), writes -1
// through the lost-handle pointer, unlinks and frees the record.
int FreeHandle(int handle);
int ReleaseHandleOfAnyType(int handle);
// Deletes the handles of the type, lowest slot first, that the filter (when
// given) returns 0 for; -1 when the type is not registered.
int FreeAllHandlesOfType(int type, HandleCallback keepFilter);

// Reallocates the record keeping its list links; the record may move.
int ResizeHandleRecord(int handle, int newSize);
int SetHandleLostPointer(int handle, int* lostFlag);
int SetHandleUserData(int handle, int* userData);

int IncHandleASyncLoadCount(int handle, int jobIndex);
int DecHandleASyncLoadCount(int handle);
// 1 while a load job works on the handle, 0 when not, -1 when invalid.
int IsHandleASyncLoading(int handle);
// Waits until the handle's load count is 0; 0, or -1 when invalid.
int WaitHandleASyncLoadEnd(int handle);

// Writes the live handles of the type to the log through its dump callback.
int DumpHandleInfo(int type);

// Handle lists.
int InitializeHandleList(HandleListNode* first, HandleListNode* last);
int AddHandleListNode(HandleListNode* head, HandleListNode* node, int handle, void* data);
int SubHandleListNode(HandleListNode* node);
int InitializeList(ListNode* first, ListNode* last);
int InsertListNodeAtHead(ListNode* head, ListNode* node, void* owner);
int UnlinkListNode(ListNode* node);

}  // namespace ViRer
