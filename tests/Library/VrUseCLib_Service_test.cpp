// The pin lookup of the filter graph code over a filter built here: the pin
// found keeps the enumerator's reference, everything else is given back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Source/Library/Main/VrUseCLib_Codecs.h"
#include "platform/dshow/DShow.h"
#include "tests/fixtures/DShowStubs.h"

using namespace ViRer;

namespace {

// Counts references from 1 (the filter's own) and never frees itself, so the
// test can read the counts after the lookup.
template <typename Interface>
struct Counted : Interface {
  ULONG references = 1;
  // The stubs offer no other interface, so the lookup has to manage with the pointers it is given.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_FAIL;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }
};

struct TestPin : Counted<PinStub> {
  explicit TestPin(PIN_DIRECTION d) : direction(d) {}
  PIN_DIRECTION direction;
  HRESULT STDMETHODCALLTYPE QueryDirection(PIN_DIRECTION* out) override {
    *out = direction;
    return S_OK;
  }
};

struct TestPinEnumerator : Counted<EnumPinsStub> {
  // Borrowed from the filter that holds this enumerator, which sets it in its constructor.
  std::vector<std::unique_ptr<TestPin>>* pins = nullptr;
  size_t next = 0;
  int calls = 0;
  HRESULT STDMETHODCALLTYPE Next(ULONG count, IPin** out, ULONG* fetched) override {
    // Counts the call that finds no more pins as well, so a full walk over two pins makes three
    // calls.
    ++calls;
    // The lookup is expected to ask for one pin at a time, and only `out[0]` is ever filled.
    EXPECT_EQ(count, 1u);
    if (fetched) *fetched = 0;
    // At the end `out` is left untouched, so the caller must go by the result and not by the
    // pointer.
    if (next == pins->size()) return S_FALSE;
    out[0] = (*pins)[next++].get();
    // The reference handed to the caller raises the pin from 1 to 2. Whoever took the pin must
    // release it or pass it on.
    out[0]->AddRef();
    if (fetched) *fetched = 1;
    return S_OK;
  }
};

struct TestFilter : Counted<FilterStub> {
  explicit TestFilter(std::initializer_list<PIN_DIRECTION> directions) {
    for (PIN_DIRECTION d : directions) pins.push_back(std::make_unique<TestPin>(d));
    // The enumerator points at this object's own vector, so the filter has to stay where it was
    // built.
    enumerator.pins = &pins;
  }
  std::vector<std::unique_ptr<TestPin>> pins;
  TestPinEnumerator enumerator;
  HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** out) override {
    // Each call hands out the same enumerator with one more reference. Its position is never set
    // back, so a filter serves a single lookup.
    enumerator.AddRef();
    *out = &enumerator;
    return S_OK;
  }
};

TEST(PinLookupTest, FirstPinOfTheDirectionKeepsItsReferenceAndTheRestAreReleased) {
  TestFilter filter{PINDIR_INPUT, PINDIR_INPUT, PINDIR_OUTPUT, PINDIR_OUTPUT};
  EXPECT_EQ(FindPinByDirection(&filter, PINDIR_OUTPUT), filter.pins[2].get());
  EXPECT_EQ(filter.pins[0]->references, 1u);
  EXPECT_EQ(filter.pins[1]->references, 1u);
  // One reference is the filter's own and the other now belongs to the caller of the lookup. The
  // test need not release it, as the filter's vector owns the pin.
  EXPECT_EQ(filter.pins[2]->references, 2u);
  EXPECT_EQ(filter.pins[3]->references, 1u);  // never taken from the enumerator
  // Two input pins and then the first output pin; the search stops there.
  EXPECT_EQ(filter.enumerator.calls, 3);
  EXPECT_EQ(filter.enumerator.references, 1u);
}

TEST(PinLookupTest, NoPinOfTheDirectionGivesNullWithEverythingReleased) {
  // One filter has only pins of the wrong direction and the other has none at all.
  for (auto directions :
       {std::initializer_list<PIN_DIRECTION>{PINDIR_OUTPUT, PINDIR_OUTPUT}, std::initializer_list<PIN_DIRECTION>{}}) {
    TestFilter filter(directions);
    EXPECT_EQ(FindPinByDirection(&filter, PINDIR_INPUT), nullptr);
    for (const auto& pin : filter.pins) EXPECT_EQ(pin->references, 1u);
    // One call for each pin and a last one that reports the end: 3 for the first filter, 1 for the
    // empty one.
    EXPECT_EQ(filter.enumerator.calls, static_cast<int>(filter.pins.size()) + 1);
    // The enumerator must be given back even when the search finds nothing.
    EXPECT_EQ(filter.enumerator.references, 1u);
  }
}

}  // namespace
