// The handle lists: doubly linked lists between a head and a tail node.
#include "Source/Library/Main/VrHandle.h"

namespace ViRer {

namespace {

// Serves both node types. head->Next is changed last, since the lines before it still need it to
// reach the old first node.
template <typename Node>
void LinkBehind(Node* head, Node* node) {
  node->Prev = head;
  node->Next = head->Next;
  head->Next->Prev = node;
  head->Next = node;
}

// Needs a node on both sides, which the head and tail nodes guarantee for a linked node; neither
// of those two may be passed.
template <typename Node>
void LinkNeighbours(Node* node) {
  node->Prev->Next = node->Next;
  node->Next->Prev = node->Prev;
}

}  // namespace

int InitializeHandleList(HandleListNode* first, HandleListNode* last) {
  *first = HandleListNode{-1, nullptr, nullptr, last};
  *last = HandleListNode{-1, nullptr, first, nullptr};
  return 0;
}

int AddHandleListNode(HandleListNode* head, HandleListNode* node, int handle, void* data) {
  node->Handle = handle;
  node->Data = data;
  LinkBehind(head, node);
  return 0;
}

// Clears the links afterwards, which UnlinkListNode does not: there the node still points at its
// old neighbours.
int SubHandleListNode(HandleListNode* node) {
  LinkNeighbours(node);
  node->Prev = nullptr;
  node->Next = nullptr;
  return 0;
}

int InitializeList(ListNode* first, ListNode* last) {
  *first = ListNode{nullptr, nullptr, last};
  *last = ListNode{nullptr, first, nullptr};
  return 0;
}

int InsertListNodeAtHead(ListNode* head, ListNode* node, void* owner) {
  node->Owner = owner;
  LinkBehind(head, node);
  return 0;
}

int UnlinkListNode(ListNode* node) {
  LinkNeighbours(node);
  return 0;
}

}  // namespace ViRer
