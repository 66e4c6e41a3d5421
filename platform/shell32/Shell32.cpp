/*
 * Turns both ShellExecute forms into one UTF-8 call record and decides from the file itself
 * whether to run it or open it as a document. The record then goes either to an installed recorder
 * or to a spawn that does not wait for the child. Window, verb and show command are ignored.
 * Results are small numbers cast to HINSTANCE, as Windows callers expect.
 */
#include "platform/shell32/Shell32.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/kernel/KernelUtf8.h"

extern char** environ;

namespace {

ShellExecuteRecorder Recorder = nullptr;

HINSTANCE Result(intptr_t value) { return reinterpret_cast<HINSTANCE>(value); }

bool IsProgramFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Starts the program without a shell and reaps it when it ends, on a thread
// of its own, so that no zombie stays.
bool Spawn(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder) {
  std::vector<std::string> all{program};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // Taken only once the list is complete, since argv points into these strings and a later
  // insertion could move them. They must outlive the spawn call.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t child = 0;
  // A bare name such as xdg-open is looked up on PATH; a name with a slash is used as a path.
  const bool searched = program.find('/') == std::string::npos;
  const int error = searched ? posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ)
                             : posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return false;
  // The thread captures only the process id, by value, so it may outlive this call.
  std::thread([child] { waitpid(child, nullptr, 0); }).detach();
  return true;
}

HINSTANCE Execute(ShellExecuteCall call) {
  if (call.File.empty()) return Result(2);
  // Settled before the recorder is asked, so that it sees the same choice a real call would act
  // on. Anything but an executable regular file counts as a document, a missing file included,
  // which then yields 2.
  if (!call.Document) call.Document = !IsProgramFile(call.File);
  if (Recorder != nullptr) return Result(Recorder(call) ? 42 : 31);
  if (call.Document) {
    struct stat info {};
    if (stat(call.File.c_str(), &info) != 0) return Result(2);
    // A missing viewer is no error of the caller's: the file exists.
    Spawn("xdg-open", {call.File}, "");
    return Result(42);
  }
  return Result(Spawn(call.File, call.Arguments, call.Folder) ? 42 : 2);
}

ShellExecuteCall MakeCall(const std::string& file, const std::string& parameters, const std::string& folder) {
  ShellExecuteCall call;
  call.File = file;
  call.Arguments = Shell32_SplitCommandLine(parameters);
  call.Folder = folder;
  return call;
}

}  // namespace

void Shell32_SetExecuteRecorder(ShellExecuteRecorder recorder) { Recorder = recorder; }

std::vector<std::string> Shell32_SplitCommandLine(const std::string& line) {
  std::vector<std::string> out;
  std::string current;
  // Tells an empty argument from no argument: a pair of quotes with nothing inside sets it and
  // yields "", while a run of blanks yields nothing.
  bool quoted = false, any = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Only a backslash directly before a quote is special, so C:\dir\x keeps its backslashes. The
    // line a "b c" \"d splits into a, b c and "d.
    if (c == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
      current += '"';
      ++i;
      any = true;
    } else if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) out.push_back(current);
      current.clear();
      any = false;
    } else {
      current += c;
      any = true;
    }
  }
  // The last argument has no blank after it to end it; an unclosed quote also ends here, with its
  // blanks kept.
  if (any) out.push_back(current);
  return out;
}

HINSTANCE WINAPI ShellExecuteW(HWND, LPCWSTR, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, INT) {
  return Execute(MakeCall(Kernel_ToUtf8(file), Kernel_ToUtf8(parameters), Kernel_ToUtf8(folder)));
}

HINSTANCE WINAPI ShellExecuteA(HWND, LPCSTR, LPCSTR file, LPCSTR parameters, LPCSTR folder, INT) {
  // Null strings become empty ones, because building a std::string from null is undefined.
  return Execute(MakeCall(file ? file : "", parameters ? parameters : "", folder ? folder : ""));
}
