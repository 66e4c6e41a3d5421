// The Live2D framework's JSON values: the answers of the plain value, and
// the few that the boolean, string, error and null values give otherwise.
#include "Source/Library/Main/VrUseCLibLive2DCubism4.h"

namespace ViRer {

// Answers the questions asked of a JSON value: the plain value hands back the caller's default,
// zero or false, and the subclasses override what they can answer. The three string getters go
// through the virtual GetString, so the pointers they return belong to the value's own TextBuffer.
// Lookups that do not fit lead to the one error value in g_Live2DJsonValues, and give null while
// that value is absent.
const char* D_JsonValue::GetRawString() { return GetString().GetRawString(); }
const char* D_JsonValue::GetNarrowString() { return GetString().GetNarrowString(); }
const WCHAR* D_JsonValue::GetWideString() { return GetString().GetWideString(); }
int D_JsonValue::ToInt(int defaultValue) { return defaultValue; }
float D_JsonValue::ToFloat(float defaultValue) { return defaultValue; }
bool D_JsonValue::ToBoolean(bool defaultValue) { return defaultValue; }
int D_JsonValue::GetSize() { return 0; }
void* D_JsonValue::GetElements(void* defaultValue) { return defaultValue; }
void* D_JsonValue::GetMembers(void* defaultValue) { return defaultValue; }
D_csmVector<D_csmString>* D_JsonValue::GetKeys() { return g_Live2DJsonValues.EmptyKeyList; }

namespace {

// The null value asked to become a type-mismatch error: it hands back the
// shared error value as it is.
D_JsonValue* MismatchThroughTheNullValue() {
  D_JsonNullValue* null = g_Live2DJsonValues.NullValue;
  // D_JsonNullValue does not override SetErrorText, so the plain version runs: the mismatch text
  // is dropped and ErrorValue comes back, which may itself be null.
  return null ? null->SetErrorText(LIVE2D_JSON_TYPE_MISMATCH) : nullptr;
}

}  // namespace

D_JsonValue* D_JsonValue::ElementAt(int) { return MismatchThroughTheNullValue(); }
D_JsonValue* D_JsonValue::MemberOf(const char*) { return MismatchThroughTheNullValue(); }
D_JsonValue* D_JsonValue::MemberOf(const D_csmString&) {
  // This overload asks the error value directly, so its text really is replaced, and every holder
  // of the shared pointer sees the new text.
  D_JsonError* error = g_Live2DJsonValues.ErrorValue;
  return error ? error->SetErrorText(LIVE2D_JSON_TYPE_MISMATCH) : nullptr;
}

bool D_JsonValue::IsError() { return false; }
bool D_JsonValue::IsNull() { return false; }
bool D_JsonValue::IsBoolean() { return false; }
bool D_JsonValue::IsNumber() { return false; }
bool D_JsonValue::IsString() { return false; }
bool D_JsonValue::IsArray() { return false; }
bool D_JsonValue::IsMap() { return false; }
bool D_JsonValue::EqualsBoolean(bool) { return false; }
bool D_JsonValue::EqualsNumber(float) { return false; }
bool D_JsonValue::EqualsInteger(int) { return false; }
bool D_JsonValue::EqualsText(const char*) { return false; }
bool D_JsonValue::EqualsString(const D_csmString&) { return false; }
bool D_JsonValue::IsShared() { return false; }
D_JsonValue* D_JsonValue::SetErrorText(const char*) { return g_Live2DJsonValues.ErrorValue; }

D_csmString& D_JsonBoolean::GetString(const D_csmString*, const D_csmString*) {
  // TextBuffer stays empty until the first call. Each call assigns it again, which drops the
  // cached narrow and wide conversions.
  TextBuffer = Value ? "true" : "false";
  return TextBuffer;
}
bool D_JsonBoolean::ToBoolean(bool) { return Value != 0; }
bool D_JsonBoolean::IsBoolean() { return true; }
// Comparing bytes works because the constructor reduces Value to 0 or 1.
bool D_JsonBoolean::EqualsBoolean(bool value) { return static_cast<BYTE>(value) == Value; }
bool D_JsonBoolean::IsShared() { return true; }

D_csmString& D_JsonString::GetString(const D_csmString*, const D_csmString*) { return TextBuffer; }
bool D_JsonString::IsString() { return true; }
// A null text compares as unequal, even to an empty string.
bool D_JsonString::EqualsText(const char* text) { return TextBuffer.Equals(text); }
bool D_JsonString::EqualsString(const D_csmString& text) { return TextBuffer.EqualsString(text); }

bool D_JsonError::IsError() { return true; }
bool D_JsonError::IsShared() { return Shared != 0; }
D_JsonValue* D_JsonError::SetErrorText(const char* text) {
  // Changes this object in place; no new error value is allocated.
  TextBuffer = text;
  return this;
}

D_csmString& D_JsonNullValue::GetString(const D_csmString*, const D_csmString*) { return TextBuffer; }
bool D_JsonNullValue::IsNull() { return true; }
bool D_JsonNullValue::IsShared() { return true; }

}  // namespace ViRer
