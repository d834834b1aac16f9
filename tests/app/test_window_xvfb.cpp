// The program's window on a real X server: the test starts its own Xvfb, runs the program on the
// xcb platform with its sample set, has it grab its window, and checks that the sidebar, its
// navigation tree and the viewer show something other than plain background. The picture is kept
// beside the test as an artifact.
#include <gtest/gtest.h>

#include <QImage>
#include <QRgb>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int stdoutFd) {
  std::vector<char*> a, e;
  for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
  a.push_back(nullptr);
  for (const auto& s : env) e.push_back(const_cast<char*>(s.c_str()));
  e.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  pid_t pid = -1;
  if (posix_spawn(&pid, a[0], &actions, nullptr, a.data(), e.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for the child up to the given seconds; kills it when it is still running. Answers its exit
// status, or -1.
int WaitFor(pid_t pid, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

// The share of pixels of the rectangle (inset by 3 pixels) that differ from its most common colour.
double NonBackgroundShare(const QImage& image, int left, int top, int right, int bottom) {
  std::map<QRgb, int> counts;
  int total = 0;
  for (int y = top + 3; y < bottom - 3 && y < image.height(); ++y)
    for (int x = left + 3; x < right - 3 && x < image.width(); ++x) {
      ++counts[image.pixel(x, y) & 0xFFFFFF];
      ++total;
    }
  if (total == 0) return 0;
  int most = 0;
  for (auto& [c, n] : counts) most = std::max(most, n);
  return 1.0 - static_cast<double>(most) / total;
}

}  // namespace

TEST(WindowOnXvfb, SidebarTreeAndViewerShowTheSampleSet) {
  const std::string xvfb = "/usr/bin/Xvfb";
  ASSERT_TRUE(Exists(xvfb)) << "Xvfb is not installed (scripts/test installs it)";
  // Xvfb picks a free display itself and names it on a pipe, so tests that run at once never meet.
  int displayFds[2];
  ASSERT_EQ(pipe(displayFds), 0);
  pid_t server = Spawn({xvfb, "-displayfd", std::to_string(displayFds[1]), "-screen", "0", "1024x768x24", "-nolisten",
                        "tcp"},
                       {"PATH=/usr/bin:/bin"}, -1);
  close(displayFds[1]);
  ASSERT_GT(server, 0);
  std::string number;
  pollfd pfd{displayFds[0], POLLIN, 0};
  while (number.find('\n') == std::string::npos && poll(&pfd, 1, 10000) > 0) {
    char c[16];
    ssize_t got = read(displayFds[0], c, sizeof c);
    if (got <= 0) break;
    number.append(c, static_cast<size_t>(got));
  }
  close(displayFds[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb named no display";
  const std::string name = ":" + std::to_string(std::stoi(number));

  const std::string artifact = VANDREL_ARTIFACT;
  std::remove(artifact.c_str());
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("QT_QPA_PLATFORM=", 0) == 0 || v.rfind("DISPLAY=", 0) == 0 || v.rfind("ASAN_OPTIONS=", 0) == 0) continue;
    env.push_back(v);
  }
  env.push_back("DISPLAY=" + name);
  env.push_back("QT_QPA_PLATFORM=xcb");
  env.push_back("VANDREL_SCREENSHOT=" + artifact);
  // The window system's libraries keep memory to the end; leaks of the program are the unit tests'.
  env.push_back("ASAN_OPTIONS=detect_leaks=0");
  pid_t program = Spawn({VANDREL_PROGRAM}, env, pipeFds[1]);
  close(pipeFds[1]);
  std::string output;
  char buf[512];
  fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
  int code = -1;
  for (int i = 0; i < 1200; ++i) {
    ssize_t n;
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) output.append(buf, static_cast<size_t>(n));
    int status = 0;
    if (program > 0 && waitpid(program, &status, WNOHANG) == program) {
      code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      program = 0;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (program > 0) code = WaitFor(program, 0);
  ssize_t n;
  while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) output.append(buf, static_cast<size_t>(n));
  close(pipeFds[0]);
  kill(server, SIGTERM);
  WaitFor(server, 5);

  ASSERT_EQ(code, 0) << output;
  std::map<std::string, std::vector<int>> rects;
  std::istringstream lines(output);
  std::string what;
  int l, t, r, b;
  while (lines >> what >> l >> t >> r >> b) rects[what] = {l, t, r, b};
  QImage image(QString::fromStdString(artifact));
  ASSERT_FALSE(image.isNull()) << artifact;
  for (const char* part : {"sidebar", "viewer", "tree"}) {
    SCOPED_TRACE(part);
    ASSERT_TRUE(rects.count(part)) << output;
    const auto& rc = rects[part];
    EXPECT_GT(rc[2] - rc[0], 20);
    EXPECT_GT(rc[3] - rc[1], 20);
    EXPECT_GT(NonBackgroundShare(image, rc[0], rc[1], rc[2], rc[3]), 0.005) << "plain background";
  }
}
