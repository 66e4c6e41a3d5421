// A 64 MiB file from a server on 127.0.0.1 through the download service
// (worker thread, WinINet stand-in, temporary file renamed), beside
// curl_easy_perform writing the same URL to a file, in the same iterations.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/base/EngineGlobals.h"
#include "engine/data/NetServices.h"
#include "tests/fixtures/LocalHttpServer.h"
#include "tests/fixtures/SoundFiles.h"

namespace {

// 64 << 20 is 67,108,864 bytes; both paths compare their finished file with this size, so a
// truncated download counts as a failure.
constexpr size_t kBytes = size_t{64} << 20;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  // The vector is a copy, so sorting leaves the caller's order alone. Five times give index 2, the
  // middle one; an even count gives the upper of the two middle values.
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// libcurl treats a return smaller than the bytes it handed over as a write error, so a short
// fwrite makes curl_easy_perform fail.
size_t WriteToFile(char* data, size_t size, size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<std::FILE*>(file));
}

bool ThroughTheService(const std::string& url) {
  if (!StartNetRequest(url, "service.bin", 0, -1, nullptr, false, "", 1)) return false;
  while (NetRequestRunning) {
    PollNetRequest();
    // The pause keeps the polling from spinning; its 200 µs granularity is part of the service's
    // measured time.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return std::filesystem::file_size("service.bin") == kBytes;
}

bool ThroughCurl(const std::string& url) {
  std::FILE* file = std::fopen("curl.bin", "wb");
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToFile);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
  const bool ok = curl_easy_perform(curl) == CURLE_OK;
  curl_easy_cleanup(curl);
  // Closing flushes the stdio buffer, so it has to come before file_size or the last bytes could
  // be missing from the count.
  std::fclose(file);
  return ok && std::filesystem::file_size("curl.bin") == kBytes;
}

void Download(benchmark::State& state) {
  ScratchFolder scratch;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(scratch.Dir());
  const std::string saved = ExeFolder;
  ExeFolder = scratch.Dir() + "/";
  // The handler captures this by reference; declared before the server, it is destroyed after it.
  const std::string body(kBytes, 'z');
  LocalHttpServer server([&](const HttpRequestSeen&) {
    HttpResponsePlan plan;
    plan.Body = body;
    return plan;
  });
  const std::string url = server.Url("/file.bin");
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    const bool a = ThroughTheService(url);
    ours.push_back(Seconds(start));
    start = std::chrono::steady_clock::now();
    const bool b = ThroughCurl(url);
    theirs.push_back(Seconds(start));
    if (!a || !b) {
      state.SkipWithError("a download failed");
      // Leaving by break rather than return still reaches the lines that restore ExeFolder and the
      // working directory.
      break;
    }
  }
  state.counters["download_vs_curl"] = Median(ours) / Median(theirs);
  ExeFolder = saved;
  std::filesystem::current_path(previous);
}

}  // namespace

BENCHMARK(Download)->Unit(benchmark::kMillisecond)->Iterations(5);
