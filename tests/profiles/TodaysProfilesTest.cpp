// The profiles of today's codecs end to end, as a user meets them: a job's command lines
// built from the shipped profile as loaded (the sizes and rates that follow the footage
// resolved from the probe), run through the encoder program, and the result shown by a real
// web browser (headless Chromium), served from 127.0.0.1 by this test.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "profiles/Footage.h"
#include "profiles/OptionBuilder.h"
#include "tests/encoder/ClipKit.h"
#include "tests/support/Clips.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempAppDir.h"

extern char** environ;

namespace vuvide::test {
namespace {

namespace fs = std::filesystem;

// A one-thread web server on 127.0.0.1 for the files of one folder; "/result?..." is the
// page's answer, kept for the test.
class LocalServer {
 public:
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
      if (result_.empty()) result_ = target.substr(8);
      Send(client, "200 OK", "text/plain", "");
      return;
    }
    const fs::path file = fs::path(folder_) / target.substr(1);
    if (target.find("..") != std::string::npos || !fs::is_regular_file(file)) {
      Send(client, "404 Not Found", "text/plain", "");
      return;
    }
    static const std::map<std::string, std::string> types{
        {".html", "text/html"}, {".mp4", "video/mp4"}, {".webm", "video/webm"}};
    const auto type = types.find(file.extension().string());
    Send(client, "200 OK", type == types.end() ? "application/octet-stream" : type->second,
         ReadFile(file));
  }

  static void Send(int client, const std::string& status, const std::string& type,
                   const std::string& body) {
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
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::string result_;
};

// The page plays the video muted and answers with its picture size and decoded frames once
// it has played half a second, or with what it has when it fails or after 20 s.
std::string PlayerPage(const std::string& video) {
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
  pid_t browser = 0;
  if (posix_spawnp(&browser, "chromium", nullptr, nullptr, argv.data(), environ) != 0)
    return "chromium cannot be started";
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

// The number after "name=" in an answer.
int Field(const std::string& answer, const std::string& name) {
  const auto at = ("&" + answer).find("&" + name + "=");
  return at == std::string::npos ? -1 : std::atoi(answer.c_str() + at + name.size() + 1);
}

// Joins the inputs as a job does, with the shipped profile as loaded; returns the output.
std::string Join(const std::string& profileName, const std::vector<std::string>& inputs,
                 const std::string& dir, std::string& frameSize) {
  const std::string profile = SourceDir() + "/profiles/shipped/" + profileName + ".bpf";
  const ProfileContents contents = ReadProfile(profile);
  OutputSelection selection;
  selection.choosers = contents.settings;
  const Footage footage = ProbeFootage(inputs);
  frameSize = GetFrameSize(selection, profile, footage);
  const std::string frameRate = GetFrameRate(selection, profile, footage);
  std::vector<std::string> intermediates;
  std::string log;
  for (size_t i = 0; i < inputs.size(); ++i) {
    intermediates.push_back(dir + std::to_string(i) + ".avi");
    EXPECT_EQ(RunAsapi(ConversionArgs(inputs[i], intermediates.back(), frameSize, frameRate,
                                      BuildConversionVideoOptions(selection, profile, footage)),
                       &log),
              0)
        << log;
  }
  const std::string output = dir + "joined" + contents.extension;
  EXPECT_EQ(RunAsapi(JoinArgs(intermediates, output, BuildJoinOptions(selection, profile, footage)),
                     &log),
            0)
      << log;
  // The pictures were encoded once, in the conversion, and the join copied them.
  EXPECT_NE(log.find("pictures encoded in the conversion, copied"), std::string::npos) << log;
  return output;
}

class TodaysProfilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        (fs::temp_directory_path() / ("vuvide-todays-" + std::to_string(getpid()))).string() + "/";
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A portrait clip as phones store it: a landscape frame with a rotation tag.
  std::string RotatedPortrait() {
    const ClipKind& portrait =
        *std::find_if(ClipKinds().begin(), ClipKinds().end(),
                      [](const ClipKind& k) { return k.name == "portrait"; });
    const std::string upright = MakeKindClip(dir_, portrait, 2);
    const std::string stored = dir_ + "lying.mp4";
    const std::string tagged = dir_ + "phone.mp4";
    RunCommand("ffmpeg -nostdin -v error -y -i " + ShellQuote(upright) +
               " -vf transpose=clock -c:v libx264 -preset ultrafast -c:a copy " +
               ShellQuote(stored));
    RunCommand("ffmpeg -nostdin -v error -y -i " + ShellQuote(stored) +
               " -c copy -metadata:s:v:0 rotate=90 " + ShellQuote(tagged));
    return tagged;
  }

  std::string dir_;
};

// "Same as the first input": a phone clip held upright first gives an upright portrait
// output at its displayed size; the landscape clip after it is fitted in with bars. The
// browser shows the MP4's picture at that size.
TEST_F(TodaysProfilesTest, SameAsTheFirstInputTakesARotatedPortraitUpright) {
  const std::string first = RotatedPortrait();
  const ClipKind& plain = ClipKinds().front();
  const std::string second = MakeKindClip(dir_, plain, 2);
  std::string frameSize;
  const std::string output = Join("MP4 - H.264 + AAC", {first, second}, dir_, frameSize);
  ASSERT_EQ(frameSize, "480:640");
  EXPECT_EQ(RunCommand("ffprobe -v error -select_streams v -show_entries stream=width,height "
                       "-of csv=p=0 " +
                       ShellQuote(output)),
            "480,640\n");
  EXPECT_EQ(DecodeErrors(output), "");
  EXPECT_NEAR(Duration(output), 4.0, 0.15);
  const PictureCheck upright = CheckPicture(output, 0.5);
  EXPECT_TRUE(upright.markTopLeft);
  EXPECT_NEAR(upright.circleShape, 1.0, 0.05);
  const PictureCheck fitted = CheckPicture(output, 2.5);
  EXPECT_TRUE(fitted.markTopLeft);
  EXPECT_NEAR(fitted.circleShape, 1.0, 0.05);
  // Sound with picture at the join: the second clip's flash and beep together.
  const auto flashes = Flashes(output);
  const auto beeps = Beeps(output);
  ASSERT_EQ(flashes.size(), 2u);
  ASSERT_EQ(beeps.size(), 2u);
  for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(flashes[i], beeps[i], 0.04) << i;

  fs::copy_file(output, dir_ + "clip.mp4");
  std::ofstream(dir_ + "mp4.html") << PlayerPage("clip.mp4");
  LocalServer server(dir_);
  const std::string answer = ShowInBrowser(server, "mp4.html", dir_);
  EXPECT_EQ(Field(answer, "width"), 480) << answer;
  EXPECT_EQ(Field(answer, "height"), 640) << answer;
  EXPECT_GT(Field(answer, "frames"), 0) << answer;
  EXPECT_EQ(Field(answer, "error"), 0) << answer;
}

// The WebM output plays in the browser too.
TEST_F(TodaysProfilesTest, BrowserShowsTheWebmPicture) {
  const ClipKind& plain = ClipKinds().front();
  const std::string input = MakeKindClip(dir_, plain);
  std::string frameSize;
  const std::string output = Join("WebM - VP9 + Opus", {input, input}, dir_, frameSize);
  ASSERT_EQ(frameSize, "320:240");
  fs::copy_file(output, dir_ + "clip.webm");
  std::ofstream(dir_ + "webm.html") << PlayerPage("clip.webm");
  LocalServer server(dir_);
  const std::string answer = ShowInBrowser(server, "webm.html", dir_);
  EXPECT_EQ(Field(answer, "width"), 320) << answer;
  EXPECT_EQ(Field(answer, "height"), 240) << answer;
  EXPECT_GT(Field(answer, "frames"), 0) << answer;
  EXPECT_EQ(Field(answer, "error"), 0) << answer;
}

}  // namespace
}  // namespace vuvide::test
