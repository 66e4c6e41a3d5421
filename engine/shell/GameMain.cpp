// The program's entry: the command line, as one text, goes to MainRoutine;
// the end runs through ShutdownRoutine whatever MainRoutine gave.  SIGINT
// and SIGTERM reach the game as a quit event of the window system, which
// closes the main window, so the game ends in order.
#include <string>

#include "engine/shell/MainRoutine.h"

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  MainRoutine(nullptr, commandLine.c_str());
  ShutdownRoutine();
}
