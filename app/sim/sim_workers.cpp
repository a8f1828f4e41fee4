/*
 * Plays a list of jobs in forked child processes and gathers one result per job. Run forks the
 * children and gives each its first job index; after that Poll and Read drive everything, since a
 * finished result triggers the next Dispatch and a closed result pipe triggers Reap and perhaps a
 * new Spawn. Only an index travels to a child, because the fork already gave it a copy of the job
 * list and the play function. The parent is single-threaded, so the pool's counters and worker
 * slots need no lock. Each worker holds at most one job, so a death costs at most that play.
 */
#include "app/sim/sim_workers.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace tessel_sim {
namespace {

using Clock = std::chrono::steady_clock;

struct ResultMessage {
  std::int32_t index = 0;
  PlayResult result;
};
// Results cross the process boundary as raw bytes and are rebuilt with memcpy, which needs such a
// type; a std::string member in PlayResult would stop the build here.
static_assert(std::is_trivially_copyable_v<ResultMessage>);
// One write of this size is atomic on a pipe.
static_assert(sizeof(ResultMessage) <= PIPE_BUF);

constexpr int kNoJob = -1;

// One slot, reused when its process is replaced. An open resultFd marks the slot as live; jobFd
// may close earlier, once there is nothing more to hand out.
struct Worker {
  pid_t pid = -1;
  int jobFd = -1;     // parent writes job indexes
  int resultFd = -1;  // parent reads ResultMessages
  int job = kNoJob;
  Clock::time_point jobStart{};
  bool killed = false;
  std::vector<char> pending;
};

// Continues after short writes and interrupted calls; false means the other end is gone or the
// write failed, perhaps after part of the data went out.
bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= std::size_t(n);
  }
  return true;
}

// Reads exactly `size` bytes; false at the end of the pipe or on an error.
bool ReadAll(int fd, void* data, std::size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= std::size_t(n);
  }
  return true;
}

// Resetting to -1 makes a second call harmless, which Reap relies on after Dispatch has closed the
// job pipe.
void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Phrased to follow the word "worker": signal 9 gives "killed by signal 9 (Killed)" on Linux, exit
// code 3 gives "exited with status 3".
std::string DescribeStatus(int status) {
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    const char* name = ::strsignal(sig);
    return "killed by signal " + std::to_string(sig) + (name != nullptr ? std::string(" (") + name + ")" : "");
  }
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  return "ended with wait status " + std::to_string(status);
}

// The child's loop, whose return value becomes the exit status: 0 when the job pipe ends, 3 for an
// index outside the list, 4 when the result could not be sent.
int WorkerMain(int jobFd, int resultFd, const std::vector<Job>& jobs,
               const std::function<PlayResult(int, const Job&)>& play) {
  std::int32_t index = 0;
  while (ReadAll(jobFd, &index, sizeof index)) {
    if (index < 0 || std::size_t(index) >= jobs.size()) return 3;
    ResultMessage message;
    message.index = index;
    message.result = play(index, jobs[std::size_t(index)]);
    if (!WriteAll(resultFd, &message, sizeof message)) return 4;
  }
  return 0;
}

class Pool {
 public:
  Pool(const std::vector<Job>& jobs, const PoolSettings& settings,
       const std::function<PlayResult(int, const Job&)>& play)
      : jobs_(jobs), settings_(settings), play_(play), results_(jobs.size()), done_(jobs.size(), false) {}

  PoolReport Run() {
    // A worker gone while we write its next job must not take the parent along.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    ::sigaction(SIGPIPE, &ignore, &previous);

    // Never more workers than jobs and never fewer than one: 8 workers for 3 jobs gives 3, a
    // setting of 0 gives 1.
    const int count = std::max(1, std::min<int>(settings_.workers, int(jobs_.size())));
    workers_.resize(std::size_t(count));
    for (Worker& w : workers_) {
      if (next_ >= jobs_.size()) break;
      if (Spawn(w)) Dispatch(w);
    }
    while (finished_ < jobs_.size()) {
      if (!AnyAlive()) {
        // Could not start a worker at all: what is left cannot be played.
        while (next_ < jobs_.size()) Finish(int(next_++), Outcome::Crashed, "no worker process could be started");
        break;
      }
      Poll();
    }
    // Idle workers are still blocked reading their job pipe; Reap closes it, which lets them
    // finish and exit before the wait.
    for (Worker& w : workers_) Reap(w);
    ::sigaction(SIGPIPE, &previous, nullptr);
    return PoolReport{std::move(results_), std::move(problems_)};
  }

 private:
  bool Spawn(Worker& w) {
    int jobPipe[2];
    int resultPipe[2];
    if (::pipe2(jobPipe, O_CLOEXEC) != 0) return Problem("pipe: " + std::string(std::strerror(errno)));
    if (::pipe2(resultPipe, O_CLOEXEC) != 0) {
      ::close(jobPipe[0]);
      ::close(jobPipe[1]);
      return Problem("pipe: " + std::string(std::strerror(errno)));
    }
    // Buffered output would otherwise be written once more by the child.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
      for (int fd : {jobPipe[0], jobPipe[1], resultPipe[0], resultPipe[1]}) ::close(fd);
      return Problem("fork: " + std::string(std::strerror(errno)));
    }
    if (pid == 0) {
      // The other workers' pipe ends must close here, or their ends never see EOF.
      for (Worker& other : workers_) {
        // This slot's own descriptors are still -1 here, as w is filled in only after the fork and
        // only in the parent.
        CloseFd(other.jobFd);
        CloseFd(other.resultFd);
      }
      ::close(jobPipe[1]);
      ::close(resultPipe[0]);
      // The child inherits the parent's ignored SIGPIPE, so the default is put back before any
      // play runs.
      struct sigaction dfl {};
      dfl.sa_handler = SIG_DFL;
      ::sigaction(SIGPIPE, &dfl, nullptr);
      if (settings_.prepareWorker) settings_.prepareWorker();
      const int code = WorkerMain(jobPipe[0], resultPipe[1], jobs_, play_);
      if (settings_.finishWorker) settings_.finishWorker();
      ::close(jobPipe[0]);
      ::close(resultPipe[1]);
      std::fflush(nullptr);
      std::exit(code);  // exit, not _exit: the sanitizer's leak check runs in workers too
    }
    ::close(jobPipe[0]);
    ::close(resultPipe[1]);
    // Clears what a dead predecessor left: an old killed flag would switch off the time limit, and
    // old pending bytes would shift every later message.
    w = Worker{};
    w.pid = pid;
    w.jobFd = jobPipe[1];
    w.resultFd = resultPipe[0];
    return true;
  }

  // Returns false so that Spawn can record the reason and fail in one statement.
  bool Problem(std::string text) {
    problems_.push_back(std::move(text));
    return false;
  }

  // The next job, or the end of the job pipe when none is left.
  void Dispatch(Worker& w) {
    while (next_ < jobs_.size()) {
      const auto index = std::int32_t(next_++);
      if (WriteAll(w.jobFd, &index, sizeof index)) {
        w.job = index;
        // The clock starts at the hand-over, so a new worker's prepareWorker call counts towards
        // its first play's time.
        w.jobStart = Clock::now();
        return;
      }
      // The worker is gone; its end of pipe shows it. The job goes back.
      --next_;
      CloseFd(w.jobFd);
      return;
    }
    CloseFd(w.jobFd);
  }

  bool AnyAlive() const {
    return std::any_of(workers_.begin(), workers_.end(), [](const Worker& w) { return w.resultFd >= 0; });
  }

  // Makes a result for a play that sent none; snprintf cuts a long note to fit and still
  // terminates it.
  void Finish(int index, Outcome outcome, const std::string& note) {
    PlayResult r;
    r.outcome = outcome;
    std::snprintf(r.note, sizeof r.note, "%s", note.c_str());
    Store(index, r);
  }

  // The first result for a job wins. Ignoring repeats and bad indexes keeps finished_ equal to the
  // number of jobs done, which is what ends Run's loop.
  void Store(int index, const PlayResult& r) {
    if (index < 0 || std::size_t(index) >= results_.size() || done_[std::size_t(index)]) return;
    results_[std::size_t(index)] = r;
    done_[std::size_t(index)] = true;
    ++finished_;
    if (settings_.progress) settings_.progress(int(finished_), int(jobs_.size()));
  }

  void Poll() {
    std::vector<pollfd> fds;
    std::vector<Worker*> owners;
    for (Worker& w : workers_) {
      if (w.resultFd < 0) continue;
      fds.push_back(pollfd{w.resultFd, POLLIN, 0});
      owners.push_back(&w);
    }
    // Waking after 250 ms even when no worker speaks keeps the time limit checked: with a limit of
    // 600 s, a silent play is killed at about 600.25 s.
    const int ready = ::poll(fds.data(), nfds_t(fds.size()), 250);
    if (ready < 0 && errno != EINTR) {
      Problem("poll: " + std::string(std::strerror(errno)));
      return;
    }
    for (std::size_t i = 0; i < fds.size() && ready > 0; ++i) {
      // Any event counts, not just POLLIN, because a worker's death can show up as a hang-up alone
      // and Read must then see the end of the pipe.
      if (fds[i].revents != 0) Read(*owners[i]);
    }
    const auto now = Clock::now();
    for (Worker& w : workers_) {
      if (w.job == kNoJob || w.killed || w.pid <= 0) continue;
      if (std::chrono::duration<double>(now - w.jobStart).count() > settings_.maxWallSeconds) {
        ::kill(w.pid, SIGKILL);  // our own child, by its id
        // The job stays assigned; Read reports it as timed out once the killed worker's pipe
        // closes.
        w.killed = true;
      }
    }
  }

  // Does a single read per call, so after poll has flagged the pipe it does not block. Bytes
  // gather in pending until a whole message is there.
  void Read(Worker& w) {
    char buffer[4096];
    const ssize_t n = ::read(w.resultFd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n > 0) {
      w.pending.insert(w.pending.end(), buffer, buffer + n);
      while (w.pending.size() >= sizeof(ResultMessage)) {
        ResultMessage message;
        std::memcpy(&message, w.pending.data(), sizeof message);
        w.pending.erase(w.pending.begin(), w.pending.begin() + std::ptrdiff_t(sizeof message));
        Store(message.index, message.result);
        if (message.index == w.job) {
          w.job = kNoJob;
          // A closed job pipe means this worker was already told to stop, so it gets nothing more.
          if (w.jobFd >= 0) Dispatch(w);
        }
      }
      return;
    }
    // The worker's end of the pipe closed: it exited or died.
    const int job = w.job;
    const bool killed = w.killed;
    const std::string status = Reap(w);
    if (job != kNoJob) {
      if (killed) {
        Finish(job, Outcome::TimedOut,
               "took longer than " + std::to_string(int(settings_.maxWallSeconds)) + " s of wall time; worker killed");
      } else {
        Finish(job, Outcome::Crashed, "worker " + status);
      }
      // If the replacement cannot start, the slot stays dead and the remaining workers take the
      // jobs; with none alive, Run marks the rest as crashed.
      if (next_ < jobs_.size() && Spawn(w)) Dispatch(w);
    } else if (!status.empty()) {
      Problem("a worker " + status + " after its last play");
    }
  }

  // Waits for the worker; what went wrong with it, or "" for a clean exit.
  std::string Reap(Worker& w) {
    CloseFd(w.jobFd);
    CloseFd(w.resultFd);
    if (w.pid <= 0) return "";
    int status = 0;
    pid_t got = -1;
    do {
      got = ::waitpid(w.pid, &status, 0);
    } while (got < 0 && errno == EINTR);
    // Once waited for, the id may be reused by the system, so it must not be killed or waited on
    // again.
    w.pid = -1;
    w.job = kNoJob;
    if (got < 0) return "could not be waited for";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
    return DescribeStatus(status);
  }

  const std::vector<Job>& jobs_;
  const PoolSettings& settings_;
  const std::function<PlayResult(int, const Job&)>& play_;
  std::vector<Worker> workers_;
  std::vector<PlayResult> results_;
  std::vector<bool> done_;
  std::vector<std::string> problems_;
  // Jobs below next_ have been handed out or finished; a failed hand-over steps it back by one.
  std::size_t next_ = 0;
  std::size_t finished_ = 0;
};

}  // namespace

// Blocks the caller throughout. The pool keeps references to all three arguments, which is sound
// because it lives only within the return statement.
PoolReport RunJobs(const std::vector<Job>& jobs, const PoolSettings& settings,
                   const std::function<PlayResult(int index, const Job& job)>& play) {
  if (jobs.empty()) return {};
  return Pool(jobs, settings, play).Run();
}

}  // namespace tessel_sim
