#pragma once
// Shared pieces of the encoder benchmarks: running programs with their wall time and peak
// memory, the encoder program's command lines, the options a shipped profile gives.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "profiles/OptionBuilder.h"
#include "profiles/Profile.h"
#include "tests/encoder/ClipKit.h"

namespace vuvide::bench {

struct RunResult {
  double seconds = 0;
  double cpuSeconds = 0;  // user and system time of the program
  long peakKb = 0;        // largest resident set of the program
  int status = -1;
};

// Runs a program without a shell, its output thrown away; waits for it.
inline RunResult RunProgram(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  RunResult result;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.peakKb = usage.ru_maxrss;
  result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (result.status != 0) {
    std::string line;
    for (const auto& arg : argv) line += " " + arg;
    throw std::runtime_error("failed (" + std::to_string(result.status) + "):" + line);
  }
  return result;
}

inline std::string Asapi() {
  const char* dir = std::getenv("VUVIDE_APPDIR");
  return std::string(dir ? dir : VUVIDE_DEFAULT_APPDIR) + "/asapi.dll";
}

inline std::string ProfilePath(const std::string& name) {
  const char* dir = std::getenv("VUVIDE_APPDIR");
  return std::string(dir ? dir : VUVIDE_DEFAULT_APPDIR) + "/Profiles/" + name + ".bpf";
}

// A profile loaded as the window loads it, optionally with another frame size.
inline OutputSelection LoadProfile(const std::string& path, const std::string& size = "") {
  OutputSelection selection;
  selection.choosers = ReadProfile(path).settings;
  if (!size.empty()) {
    selection.manualSize = true;
    selection.widthText = size.substr(0, size.find(':'));
    selection.heightText = size.substr(size.find(':') + 1);
  }
  return selection;
}

inline std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The encoder program and the arguments the job gives it for a conversion and for the join.
inline std::vector<std::string> Conversion(const std::string& input, const std::string& temp,
                                           const std::string& frameSize) {
  std::vector<std::string> args = {Asapi()};
  for (auto& arg : test::ConversionArgs(input, temp, frameSize)) args.push_back(std::move(arg));
  return args;
}

inline std::vector<std::string> Join(const std::vector<std::string>& temps,
                                     const std::string& output, const std::string& options) {
  std::vector<std::string> args = {Asapi()};
  for (auto& arg : test::JoinArgs(temps, output, options)) args.push_back(std::move(arg));
  return args;
}

inline void Shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

// SSIM of a file's pictures against the sources' pictures played one after the other,
// paired by number (containers count time differently).
inline double Ssim(const std::string& file, const std::vector<std::string>& sources) {
  std::string command = "ffmpeg -nostdin -v info -i '" + file + "'";
  std::string pads;
  for (size_t i = 0; i < sources.size(); ++i) {
    command += " -i '" + sources[i] + "'";
    pads += "[" + std::to_string(i + 1) + ":v]";
  }
  command += " -lavfi '" + pads + "concat=n=" + std::to_string(sources.size()) +
             ":v=1:a=0,settb=1/30,setpts=N[s];[0:v]settb=1/30,setpts=N[o];[o][s]ssim' -f null - "
             "2>&1 | grep -o 'All:[0-9.]*' | cut -d: -f2";
  FILE* pipe = popen(command.c_str(), "r");
  double value = 0;
  if (pipe) {
    if (std::fscanf(pipe, "%lf", &value) != 1) value = 0;
    pclose(pipe);
  }
  return value;
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace vuvide::bench
