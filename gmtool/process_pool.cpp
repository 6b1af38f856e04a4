#include "gmtool/process_pool.h"

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace gmtool {
namespace {

using Clock = std::chrono::steady_clock;

// posix_spawn's attributes and file actions, released on every path.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawnattr_t attributes{};
  posix_spawn_file_actions_t actions{};
};

// The child starts in a process group of its own (a terminal's Ctrl-C reaches
// only the pool, which forwards it), with no signal blocked and the ones the
// pool takes back at their default action.
void prepareSignals(posix_spawnattr_t& attributes, const sigset_t& taken) {
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  sigset_t defaults = taken;
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

// The paths are absolute: the child changes directory before it opens them.
void prepareFiles(posix_spawn_file_actions_t& actions, const ChildCommand& command, const std::string& output,
                  const std::string& errors) {
  constexpr int kWrite = O_WRONLY | O_CREAT | O_TRUNC;
  posix_spawn_file_actions_addchdir_np(&actions, command.dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), kWrite, 0644);
  if (errors.empty())
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), kWrite, 0644);
}

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

ChildEnd endOf(size_t tag, int waitStatus, Clock::time_point started) {
  ChildEnd end;
  end.tag = tag;
  end.seconds = secondsSince(started);
  if (WIFEXITED(waitStatus)) end.status = WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) end.signal = WTERMSIG(waitStatus);
  return end;
}

timespec asTimespec(std::chrono::milliseconds duration) {
  const auto count = duration.count();
  return {static_cast<time_t>(count / 1000), static_cast<long>((count % 1000) * 1000000)};
}

}  // namespace

ProcessPool::ProcessPool(size_t capacity) : capacity_(std::max<size_t>(capacity, 1)) {
  sigemptyset(&taken_);
  sigaddset(&taken_, SIGCHLD);
  sigaddset(&taken_, SIGINT);
  sigaddset(&taken_, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &taken_, &previousMask_);
}

ProcessPool::~ProcessPool() {
  if (!running_.empty()) stopAll(SIGKILL, std::chrono::milliseconds(0));
  // Signals still pending are taken here, not on unblocking: an interrupt
  // that arrives while the children are being stopped must not end the
  // process before it reports what was stopped.
  const timespec now{0, 0};
  while (sigtimedwait(&taken_, nullptr, &now) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

std::vector<size_t> ProcessPool::runningTags() const {
  std::vector<size_t> tags;
  for (const Running& child : running_) tags.push_back(child.tag);
  return tags;
}

void ProcessPool::start(size_t tag, const ChildCommand& command) {
  if (command.argv.empty()) throw std::logic_error("a child command needs a program");
  SpawnSetup setup;
  prepareSignals(setup.attributes, taken_);
  const std::string output = std::filesystem::absolute(command.output).string();
  const std::string errors = command.errors.empty() ? "" : std::filesystem::absolute(command.errors).string();
  prepareFiles(setup.actions, command, output, errors);
  std::vector<char*> argv;
  for (const std::string& arg : command.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const Clock::time_point started = Clock::now();
  const int error = posix_spawn(&pid, command.argv.front().c_str(), &setup.actions, &setup.attributes,
                                argv.data(), environ);
  if (error != 0) {
    ChildEnd end;
    end.tag = tag;
    end.startError =
        "cannot start " + command.argv.front() + " in " + command.dir.string() + ": " + std::strerror(error);
    failedStarts_.push_back(end);
    return;
  }
  running_.push_back({pid, tag, started});
}

std::vector<ChildEnd> ProcessPool::reap() {
  std::vector<ChildEnd> ended = std::move(failedStarts_);
  failedStarts_.clear();
  for (auto child = running_.begin(); child != running_.end();) {
    int waitStatus = 0;
    if (waitpid(child->pid, &waitStatus, WNOHANG) == child->pid) {
      ended.push_back(endOf(child->tag, waitStatus, child->started));
      child = running_.erase(child);
    } else {
      ++child;
    }
  }
  return ended;
}

std::vector<ChildEnd> ProcessPool::wait(std::chrono::milliseconds tick) {
  std::vector<ChildEnd> ended = reap();
  if (!ended.empty()) return ended;
  const timespec timeout = asTimespec(tick);
  const int taken = sigtimedwait(&taken_, nullptr, &timeout);
  if (taken == SIGINT || taken == SIGTERM) interruption_ = taken;
  return reap();
}

std::vector<ChildEnd> ProcessPool::stopAll(int signal, std::chrono::milliseconds grace) {
  for (const Running& child : running_)
    if (kill(-child.pid, signal) != 0) kill(child.pid, signal);
  std::vector<ChildEnd> ended = reap();
  const Clock::time_point deadline = Clock::now() + grace;
  while (!running_.empty() && Clock::now() < deadline) {
    const timespec timeout = asTimespec(std::chrono::milliseconds(20));
    sigset_t childOnly;
    sigemptyset(&childOnly);
    sigaddset(&childOnly, SIGCHLD);
    sigtimedwait(&childOnly, nullptr, &timeout);
    for (ChildEnd& end : reap()) ended.push_back(end);
  }
  for (const Running& child : running_) {
    kill(-child.pid, SIGKILL);
    kill(child.pid, SIGKILL);
    int waitStatus = 0;
    while (waitpid(child.pid, &waitStatus, 0) < 0 && errno == EINTR) {
    }
    ended.push_back(endOf(child.tag, waitStatus, child.started));
  }
  running_.clear();
  return ended;
}

}  // namespace gmtool
