// Reading a database CSV file against libcsv doing the same work: 10000 rows
// of 10 fields (numbers and quoted texts with doubled quotes) read into the
// cells of one type, by the database's reader and by libcsv with callbacks
// that store the same cells (strtol for numbers, strings for texts).  The
// two reads alternate in one loop; the ratio is taken of the median times,
// and the two sets of cells must agree.
#include <benchmark/benchmark.h>
#include <csv.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data/Database.h"
#include "engine/data/DatabaseCsv.h"

namespace {

constexpr int kRows = 10000, kFields = 10;

bool IsTextColumn(int column) { return column % 2 == 1; }

std::string MakeCsv() {
  std::string out = "\xEF\xBB\xBF";
  for (int f = 0; f < kFields; ++f) out += "\"F" + std::to_string(f) + "\",";
  out += "\r\n";
  for (int row = 0; row < kRows; ++row) {
    for (int f = 0; f < kFields; ++f) {
      if (IsTextColumn(f))
        out += "\"item " + std::to_string(row) + " \"\"q\"\", " + std::to_string(f) + "\",";
      else
        out += std::to_string(row * 37 - f * 1000) + ",";
    }
    out += "\r\n";
  }
  return out;
}

Database MakeDatabase() {
  Database db(DATABASE_USER);
  db.Types.resize(1);
  DatabaseTypeData& type = db.Types[0];
  for (int f = 0; f < kFields; ++f)
    type.FieldCodes.push_back(IsTextColumn(f) ? DATABASE_TEXT_FIELD + f / 2 : DATABASE_NUMBER_FIELD + f / 2);
  type.Entries.assign(kRows, MakeEmptyDatabaseEntry(type));
  return db;
}

// The cells libcsv's callbacks fill, in the same shape as the database's.
struct LibcsvCells {
  std::vector<DatabaseEntry> entries;
  int row = -1;  // the header row comes first
  int column = 0;
};

void OnField(void* text, size_t length, void* data) {
  auto& cells = *static_cast<LibcsvCells*>(data);
  if (cells.row >= 0 && cells.row < kRows && cells.column < kFields) {
    DatabaseEntry& entry = cells.entries[cells.row];
    const std::string value(static_cast<const char*>(text), length);
    if (IsTextColumn(cells.column))
      entry.Texts[cells.column / 2] = value;
    else
      entry.Numbers[cells.column / 2] = static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10));
  }
  ++cells.column;
}

void OnRow(int, void* data) {
  auto& cells = *static_cast<LibcsvCells*>(data);
  ++cells.row;
  cells.column = 0;
}

void ParseWithLibcsv(const std::string& bytes, LibcsvCells& cells) {
  csv_parser parser;
  csv_init(&parser, 0);
  const std::string body = bytes.substr(3);  // after the byte-order mark
  csv_parse(&parser, body.data(), body.size(), OnField, OnRow, &cells);
  csv_fini(&parser, OnField, OnRow, &cells);
  csv_free(&parser);
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

bool SameCells(const Database& db, const LibcsvCells& cells) {
  for (int row = 0; row < kRows; ++row) {
    const DatabaseEntry& ours = db.Types[0].Entries[row];
    const DatabaseEntry& theirs = cells.entries[row];
    if (ours.Texts != theirs.Texts) return false;
    if (!std::equal(theirs.Numbers.begin(), theirs.Numbers.begin() + kFields / 2, ours.Numbers.begin())) return false;
  }
  return true;
}

void CsvImport(benchmark::State& state) {
  const std::string bytes = MakeCsv();
  Database db = MakeDatabase();
  LibcsvCells cells;
  cells.entries.assign(kRows, MakeEmptyDatabaseEntry(db.Types[0]));
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ParseDatabaseCsv(db, bytes, 0, 0, kRows, true));
    ours.push_back(Seconds(start));
    cells.row = -1;
    cells.column = 0;
    start = std::chrono::steady_clock::now();
    ParseWithLibcsv(bytes, cells);
    theirs.push_back(Seconds(start));
  }
  if (!SameCells(db, cells)) state.SkipWithError("the two readers stored different cells");
  state.counters["csv_vs_libcsv"] = Median(ours) / Median(theirs);
}

BENCHMARK(CsvImport)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
