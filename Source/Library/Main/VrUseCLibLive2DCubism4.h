// The Live2D framework's support objects that the library carries itself:
// the string class, the vector template, the JSON value classes, the
// shared JSON values, the id table and the render-state object.  The Live2D
// start makes the shared values and the id table; its end deletes them.
// Nothing in the library parses JSON or fills a vector: these objects are
// made, answer the few questions below, and are destroyed.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"
#include "platform/base/WinTypes.h"

namespace ViRer {

// The source name the support objects' tracked memory carries.
inline constexpr const char* LIVE2D_SUPPORT_SOURCE = "VrUseCLibLive2DCubism4";

// An object of type T in tracked memory of the given source, or null when no
// memory is left.
template <class T, class... Arguments>
T* NewTrackedObject(const char* source, int line, Arguments&&... arguments) {
  void* block = AllocTrackedMemory(sizeof(T), source, line);
  return block ? new (block) T(std::forward<Arguments>(arguments)...) : nullptr;
}
// Destroys an object made so (through its virtual destructor where it has
// one), frees its memory and clears the pointer; null is left alone.
template <class T>
void DeleteTrackedObject(T*& object) {
  if (!object) return;
  object->~T();
  FreeTrackedMemory(object);
  object = nullptr;
}

// A UTF-8 text with its hash and cached conversions to the library's narrow
// and wide character codes.  Texts of up to 62 bytes live inline, longer
// ones in tracked memory.
class D_csmString {
 public:
  static constexpr int INLINE_SIZE = 64;       // bytes of the inline text
  static constexpr int WIDE_INLINE_SIZE = 128;  // characters of the inline wide text

  D_csmString();
  explicit D_csmString(const char* text);
  D_csmString(const D_csmString&) = delete;
  virtual ~D_csmString();

  D_csmString& operator=(const char* text);
  // Takes over the other's length, hash and text; the conversions are dropped.
  D_csmString& operator=(const D_csmString& other);
  void Clear();

  // Same byte count and every byte equal, compared from the last byte.
  bool Equals(const char* text) const;
  // Same length and hash, and every byte equal from the last byte.
  bool EqualsString(const D_csmString& other) const;
  const char* GetRawString() const { return HeapText ? HeapText : InlineText; }
  // The text in the library's narrow code, and in its wide code; null when
  // a conversion needed a heap buffer that could not be had.
  const char* GetNarrowString();
  const WCHAR* GetWideString();

  // h = h x 31 + c(i) for i from length down to 0, c(length) being the
  // terminating 0, bytes signed, 32-bit wrap-around; -1 becomes -2.
  static int ComputeHash(const char* text, int length);

  struct NarrowCache {
    BYTE Valid;
    char* Heap;
    int Length;
    char Inline[INLINE_SIZE];
  };
  struct WideCache {
    BYTE Valid;
    WCHAR* Heap;
    int Length;
    WCHAR Inline[WIDE_INLINE_SIZE];
  };

  char* HeapText;  // the text when it is 63 bytes or longer, else null
  int Length;      // bytes, without the terminating 0
  int Hash;
  char InlineText[INLINE_SIZE];
  NarrowCache Narrow;
  WideCache Wide;

 private:
  void SetText(const char* text, int length);
  void DropConversions();
};

// A vector in tracked memory.  Nothing in the library adds elements; its
// destruction destroys the elements in place and frees the storage.
template <class T>
class D_csmVector {
 public:
  D_csmVector() = default;
  D_csmVector(const D_csmVector&) = delete;
  D_csmVector& operator=(const D_csmVector&) = delete;
  virtual ~D_csmVector() { Clear(); }

  void Clear() {
    if constexpr (!std::is_trivially_destructible_v<T>)
      for (int i = 0; i < Size; ++i) Elements[i].~T();
    FreeTrackedMemory(Elements);
    Elements = nullptr;
    Size = 0;
    Capacity = 0;
  }

  T* Elements = nullptr;  // tracked memory
  int Size = 0;
  int Capacity = 0;
};

// The JSON values.  D_JsonValue gives every answer its subclasses do not
// override; its text is abstract.
class D_JsonValue {
 public:
  virtual ~D_JsonValue() = default;
  // The value as text (both arguments are ignored).
  virtual D_csmString& GetString(const D_csmString* defaultValue = nullptr, const D_csmString* indent = nullptr) = 0;
  virtual const char* GetRawString();
  virtual const char* GetNarrowString();
  virtual const WCHAR* GetWideString();
  virtual int ToInt(int defaultValue = 0);
  virtual float ToFloat(float defaultValue = 0.0f);
  virtual bool ToBoolean(bool defaultValue = false);
  virtual int GetSize();
  virtual void* GetElements(void* defaultValue = nullptr);
  virtual void* GetMembers(void* defaultValue = nullptr);
  // The shared empty key list.
  virtual D_csmVector<D_csmString>* GetKeys();
  // Lookups a plain value cannot answer: the shared error value.
  virtual D_JsonValue* ElementAt(int index);
  virtual D_JsonValue* MemberOf(const char* key);
  virtual D_JsonValue* MemberOf(const D_csmString& key);
  virtual bool IsError();
  virtual bool IsNull();
  virtual bool IsBoolean();
  virtual bool IsNumber();
  virtual bool IsString();
  virtual bool IsArray();
  virtual bool IsMap();
  virtual bool EqualsBoolean(bool value);
  virtual bool EqualsNumber(float value);
  virtual bool EqualsInteger(int value);
  virtual bool EqualsText(const char* text);
  virtual bool EqualsString(const D_csmString& text);
  // True for the values shared by every user.
  virtual bool IsShared();
  // The error value with the given text: only an error value takes the
  // text; every other value hands back the shared error value unchanged.
  virtual D_JsonValue* SetErrorText(const char* text);

  D_csmString TextBuffer;

 protected:
  D_JsonValue() = default;
};

class D_JsonBoolean : public D_JsonValue {
 public:
  explicit D_JsonBoolean(bool value) : Value(value ? 1 : 0) {}
  D_csmString& GetString(const D_csmString* defaultValue = nullptr, const D_csmString* indent = nullptr) override;
  bool ToBoolean(bool defaultValue = false) override;
  bool IsBoolean() override;
  bool EqualsBoolean(bool value) override;
  bool IsShared() override;

  BYTE Value;  // 0 or 1
};

class D_JsonString : public D_JsonValue {
 public:
  explicit D_JsonString(const char* text) { TextBuffer = text; }
  explicit D_JsonString(const D_csmString& text) { TextBuffer = text; }
  D_csmString& GetString(const D_csmString* defaultValue = nullptr, const D_csmString* indent = nullptr) override;
  bool IsString() override;
  bool EqualsText(const char* text) override;
  bool EqualsString(const D_csmString& text) override;
};

class D_JsonError : public D_JsonString {
 public:
  D_JsonError(const D_csmString& text, bool shared) : D_JsonString(text), Shared(shared ? 1 : 0) {}
  bool IsError() override;
  bool IsShared() override;
  D_JsonValue* SetErrorText(const char* text) override;

  BYTE Shared;  // 1 for the shared error value
};

class D_JsonNullValue : public D_JsonValue {
 public:
  D_JsonNullValue() { TextBuffer = "D_JsonNullValue"; }
  D_csmString& GetString(const D_csmString* defaultValue = nullptr, const D_csmString* indent = nullptr) override;
  bool IsNull() override;
  bool IsShared() override;
};

// The text a lookup that does not fit its value gives the error value.
inline constexpr const char* LIVE2D_JSON_TYPE_MISMATCH = "D_JsonError:type mismatch";

// The shared JSON values, null while absent.
struct LIVE2D_SHARED_JSON_VALUES {
  D_JsonBoolean* TrueValue;
  D_JsonBoolean* FalseValue;
  D_JsonError* ErrorValue;
  D_JsonNullValue* NullValue;
  D_csmVector<D_csmString>* EmptyKeyList;
};
extern LIVE2D_SHARED_JSON_VALUES g_Live2DJsonValues;

// Makes the shared values (each one that cannot be allocated stays null) and
// releases them again, in the order true, false, error, null, key list.
void Live2D_CreateSharedJsonValues();
void Live2D_ReleaseSharedJsonValues();

// The table of ids: pointers to strings, all null when made.
inline constexpr int LIVE2D_ID_TABLE_SIZE = 65536;
struct LIVE2D_ID_TABLE {
  D_csmString* Ids[LIVE2D_ID_TABLE_SIZE];
  int IdNum;  // entries in use
  LibCriticalSection CriticalSection;
};
// A new table, or null when no memory is left.
LIVE2D_ID_TABLE* Live2D_CreateIdTable();
// Deletes the table and the strings of its first IdNum entries; null is
// left alone.
void Live2D_DeleteIdTable(LIVE2D_ID_TABLE* table);

// An object of the Live2D framework that is deleted through its virtual
// destructor: the model object of a Live2D model handle, the framework's
// second shared object.
class D_Live2DFrameworkObject {
 public:
  virtual ~D_Live2DFrameworkObject() = default;
};

// The render-state object of the Live2D drawing: the device states it saved.
class D_CubismRenderState_ViRer {
 public:
  struct Stored {
    int BlendState;
    int RasterizerState;
    int DepthStencilState;
    int SamplerState;
  };
  D_csmVector<Stored> StoredStates;
};

// Made only by the Live2D drawing, which the library does not contain, so
// both stay null; the Live2D end deletes them when present.
extern D_CubismRenderState_ViRer* g_Live2DRenderState;
extern D_Live2DFrameworkObject* g_Live2DSharedObject;
void Live2D_DeleteRenderState();

}  // namespace ViRer
