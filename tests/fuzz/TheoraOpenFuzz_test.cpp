// Runs the Theora open fuzz target over fixture movies whose pages are
// damaged one at a time: body bytes changed, or the page cut short, with
// the page checksums made right again so that the framing reads on.
#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <cstdint>
#include <vector>

#include "tests/fixtures/FuzzRandom.h"
#include "tests/fixtures/TheoraMovies.h"

extern "C" int FuzzTheoraOpenInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

struct PageSpan {
  size_t start, headerLength, bodyLength;
};

std::vector<PageSpan> Pages(const Bytes& movie) {
  std::vector<PageSpan> pages;
  for (size_t p = 0; p + 27 <= movie.size();) {
    const size_t segments = movie[p + 26];
    if (p + 27 + segments > movie.size()) break;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += movie[p + 27 + i];
    if (p + 27 + segments + body > movie.size()) break;
    pages.push_back({p, 27 + segments, body});
    p += 27 + segments + body;
  }
  return pages;
}

void Checksum(Bytes* movie, const PageSpan& span) {
  ogg_page page;
  page.header = movie->data() + span.start;
  page.header_len = long(span.headerLength);
  page.body = page.header + span.headerLength;
  page.body_len = long(span.bodyLength);
  ogg_page_checksum_set(&page);
}

}  // namespace

TEST(TheoraOpenFuzz, DamagedPagesNeverCrashTheDecoder) {
  TheoraMovieRecipe recipe;
  recipe.width = 64, recipe.height = 64, recipe.frames = 16, recipe.keyframeInterval = 4;
  recipe.colourPattern = true;  // frames of some size: several pages
  const Bytes movie = MakeTheoraMovie(recipe);
  const std::vector<PageSpan> pages = Pages(movie);
  ASSERT_GE(pages.size(), 4u);
  EXPECT_EQ(FuzzTheoraOpenInput(movie.data(), movie.size()), 0);
  uint32_t state = 0x9e3779b9u;
  int runs = 0;
  for (const PageSpan& span : pages) {
    for (int round = 0; round < 12; ++round) {
      Bytes damaged = movie;
      if (span.bodyLength > 0) {
        for (int i = 0; i < 1 + round % 4; ++i)
          damaged[span.start + span.headerLength + FuzzNext(state) % span.bodyLength] = uint8_t(FuzzNext(state));
      }
      Checksum(&damaged, span);
      FuzzTheoraOpenInput(damaged.data(), damaged.size());
      ++runs;
    }
    Bytes cut(movie.begin(), movie.begin() + std::ptrdiff_t(span.start + span.headerLength + span.bodyLength / 2));
    FuzzTheoraOpenInput(cut.data(), cut.size());
  }
  EXPECT_GT(runs, 40);
}
