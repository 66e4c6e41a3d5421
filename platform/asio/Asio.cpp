/*
 * Looks a driver's reported sample type up in a small static table, so the returned entry stays
 * valid and needs no freeing.
 */
#include "platform/asio/Asio.h"

#include <iterator>

namespace {

const AsioSampleTypeInfo kSampleTypes[] = {
    {ASIO_SAMPLE_INT16, u"Int16LSB", 16, 16, 0},      {ASIO_SAMPLE_INT24, u"Int24LSB", 24, 24, 0},
    {ASIO_SAMPLE_INT32, u"Int32LSB", 32, 32, 0},      {ASIO_SAMPLE_FLOAT32, u"Float32LSB", 32, 32, 1},
};

}  // namespace

const AsioSampleTypeInfo* Asio_FindSampleType(long type) {
  for (const AsioSampleTypeInfo& t : kSampleTypes)
    if (t.type == type) return &t;
  return nullptr;
}
