// asapi.dll: the encoder program that the joiner starts for every conversion and for the
// join. It reads the inputs, encodes and writes the output with FFmpeg's libraries, in
// this one process, and prints MEncoder-style "Pos:" status lines that the joiner reads.
#include <csignal>
#include <string>
#include <vector>

#include "encoder/Libav.h"
#include "encoder/OutputFile.h"
#include "encoder/Run.h"

int main(int argc, char** argv) {
  using namespace vuvide::encoder;
  // A closed pipe is noticed on the next write; the run then ends as a failure.
  std::signal(SIGPIPE, SIG_IGN);
  InstallCleanupHandlers();
  RouteLibraryLog();
  return Run(std::vector<std::string>(argv + 1, argv + argc));
}
