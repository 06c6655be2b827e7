/*
 * Checks that headless Chromium plays a video at an expected size. BrowserShowsPicture copies the
 * video into a "browser" folder and writes a player page beside it. A LocalServer then serves that
 * folder on a loopback port chosen by the system. ShowInBrowser starts Chromium on the page and
 * polls the server until the page reports through a "/result?" request. The server thread keeps
 * only the first report, under a mutex. The report's fields are then compared with the expected
 * width and height, with at least one frame and with error 0.
 */
#include "tests/support/Browser.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/ReadFile.h"

extern char** environ;

namespace vuvide::test {
namespace {

namespace fs = std::filesystem;

// A one-thread web server on 127.0.0.1 for the files of one folder; "/result?..." is the
// page's answer, kept for the test.
class LocalServer {
 public:
  // The address is zeroed, so the port is 0 and the system picks a free one; getsockname reads
  // that port back. A failure at any step throws. The serving thread starts last, once the
  // listener is ready.
  explicit LocalServer(std::string folder) : folder_(std::move(folder)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      throw std::runtime_error("no local server");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LocalServer() {
    // stop_ is set before the join. Serve sees it within one 100 ms poll timeout, and the listener
    // is closed only after the thread has stopped using it.
    stop_ = true;
    thread_.join();
    close(listener_);
  }

  std::string Url(const std::string& name) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + name;
  }
  std::string Result() {
    std::lock_guard lock(lock_);
    return result_;
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd wait{listener_, POLLIN, 0};
      // A 100 ms poll instead of a blocking accept lets the loop notice stop_. Clients are
      // answered one at a time, and each is closed after its answer.
      if (poll(&wait, 1, 100) <= 0) continue;
      const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      Answer(client);
      close(client);
    }
  }

  void Answer(int client) {
    std::string request;
    char buffer[4096];
    // Reads until the blank line that ends the headers; any body is ignored. A client that closes
    // early gets no reply. "GET /clip.mp4 HTTP/1.1" gives the target "/clip.mp4".
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      request.append(buffer, static_cast<size_t>(n));
    }
    std::istringstream line(request);
    std::string method, target;
    line >> method >> target;
    if (target.rfind("/result?", 0) == 0) {
      std::lock_guard lock(lock_);
      // Only the first report is kept. substr(8) drops "/result?", so "/result?width=480&..."
      // stores "width=480&...".
      if (result_.empty()) result_ = target.substr(8);
      Send(client, "200 OK", "text/plain", "");
      return;
    }
    const fs::path file = fs::path(folder_) / target.substr(1);
    // Any ".." in the target is refused, and so is anything in the folder that is not a regular
    // file.
    if (target.find("..") != std::string::npos || !fs::is_regular_file(file)) {
      Send(client, "404 Not Found", "text/plain", "");
      return;
    }
    static const std::map<std::string, std::string> types{
        {".html", "text/html"}, {".mp4", "video/mp4"}, {".webm", "video/webm"}};
    const auto type = types.find(file.extension().string());
    // The content type follows the file's extension; any other extension is sent as
    // application/octet-stream.
    Send(client, "200 OK", type == types.end() ? "application/octet-stream" : type->second,
         ReadFile(file));
  }

  static void Send(int client, const std::string& status, const std::string& type,
                   const std::string& body) {
    // Content-Length together with Connection: close tells the browser where the body ends.
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE, and the loop resends what a partial
    // send left.
    const std::string reply = "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
                              "\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\nConnection: close\r\n\r\n" + body;
    for (size_t sent = 0; sent < reply.size();) {
      const ssize_t n = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }

  std::string folder_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  // stop_ is atomic because the destructor writes it while the server thread reads it. result_ is
  // read and written only under lock_.
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::string result_;
};

// The page plays the video muted and answers with its picture size and decoded frames once
// it has played half a second, or with what it has when it fails or after 20 s.
std::string PlayerPage(const std::string& video) {
  // The told flag lets only the first of three triggers report: playback past 0.5 s, an error
  // event, or the 20 s timer.
  return "<!DOCTYPE html><html><body><video id=v src=\"" + video +
         "\" muted autoplay playsinline></video><script>\n"
         "const v = document.getElementById('v'); let told = false;\n"
         "function tell() { if (told) return; told = true;\n"
         "  const q = v.getVideoPlaybackQuality();\n"
         "  fetch('/result?width=' + v.videoWidth + '&height=' + v.videoHeight + '&frames=' +\n"
         "        q.totalVideoFrames + '&error=' + (v.error ? v.error.code : 0)); }\n"
         "v.addEventListener('timeupdate', () => { if (v.currentTime > 0.5) tell(); });\n"
         "v.addEventListener('error', tell);\n"
         "setTimeout(tell, 20000);\n"
         "</script></body></html>";
}

// Shows the page in headless Chromium (a fresh profile, nothing fetched from elsewhere)
// until it answers; returns the answer ("width=...&height=...&frames=...&error=...").
std::string ShowInBrowser(LocalServer& server, const std::string& page, const std::string& dir) {
  // The browser profile lives in the work folder, so each run starts with a fresh one.
  const std::string profile = "--user-data-dir=" + dir + "chromium-profile";
  std::vector<std::string> args{"chromium",
                                "--headless",
                                "--no-sandbox",
                                "--disable-gpu",
                                "--disable-background-networking",
                                "--disable-component-update",
                                "--no-first-run",
                                "--autoplay-policy=no-user-gesture-required",
                                profile,
                                server.Url(page)};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // Its console talk (no D-Bus on a test machine, and the like) goes to a file, so that a
  // failing test's own output stays readable.
  posix_spawn_file_actions_t console;
  posix_spawn_file_actions_init(&console);
  // Descriptor 2, the child's stderr, is opened onto chromium.log; ConsoleTail reads that file
  // later.
  posix_spawn_file_actions_addopen(&console, 2, (dir + "chromium.log").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t browser = 0;
  const int spawned = posix_spawnp(&browser, "chromium", &console, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&console);
  if (spawned != 0) return "chromium cannot be started";
  // Polls every 200 ms for up to 120 s. A browser that exits first is reported at once; otherwise
  // it is sent SIGTERM and waited for, so no child is left running.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  std::string result;
  while ((result = server.Result()).empty() && std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(browser, &status, WNOHANG) == browser) return "chromium ended without an answer";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  kill(browser, SIGTERM);
  int status = 0;
  waitpid(browser, &status, 0);
  return result.empty() ? "no answer within 120 s" : result;
}

// The number after "name=" in an answer; -1 when it has none.
int Field(const std::string& answer, const std::string& name) {
  // Prefixing "&" lets the first field be found like the later ones. It also keeps one name from
  // matching the end of a longer one. For "width=480&height=640" and "height", at is 10, and
  // answer + 10 + 7 points at "640". atoi stops at the next "&".
  const auto at = ("&" + answer).find("&" + name + "=");
  return at == std::string::npos ? -1 : std::atoi(answer.c_str() + at + name.size() + 1);
}

// The last lines of the browser's console that are not about the missing D-Bus.
std::string ConsoleTail(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream text(ReadFile(log));
  for (std::string line; std::getline(text, line);)
    if (line.find("dbus") == std::string::npos) lines.push_back(line);
  std::string tail;
  for (size_t i = lines.size() > 10 ? lines.size() - 10 : 0; i < lines.size(); ++i)
    tail += lines[i] + "\n";
  return tail;
}

}  // namespace

::testing::AssertionResult BrowserShowsPicture(const std::string& video, const std::string& workDir,
                                               int width, int height) {
  const std::string folder = workDir + "browser/";
  fs::create_directories(folder);
  // The copy is named "clip" plus the video's own extension, so the server picks the content type
  // from it.
  const std::string name = "clip" + fs::path(video).extension().string();
  fs::copy_file(video, folder + name, fs::copy_options::overwrite_existing);
  std::ofstream(folder + "player.html") << PlayerPage(name);
  LocalServer server(folder);
  const std::string answer = ShowInBrowser(server, "player.html", folder);
  // The picture counts as shown only when the size matches exactly, at least one frame was decoded
  // and there was no media error.
  if (Field(answer, "width") == width && Field(answer, "height") == height &&
      Field(answer, "frames") > 0 && Field(answer, "error") == 0)
    return ::testing::AssertionSuccess() << answer;
  return ::testing::AssertionFailure() << "the browser answered \"" << answer << "\", not a "
                                       << width << "x" << height << " picture; its console:\n"
                                       << ConsoleTail(folder + "chromium.log");
}

}  // namespace vuvide::test
