// The program with a main-loop stall probe, for the large save_file
// benchmark (save_file_stall.py drives it). A GLib timeout ticks every 5 ms
// on the main thread; between the page's two marker calls (plugin:app|version
// before and after its save_file call) the probe keeps the longest interval
// between ticks and the process's peak resident memory, and prints them;
// at the first marker it prints the moment ("measuring from MICROSECONDS",
// g_get_monotonic_time), and again when a file dialog is asked for. Each
// long interval comes with the processor time the main thread used in it:
// an interval spent waiting for a processor (the machine busy elsewhere)
// shows little, one of work on the main thread most; the most processor
// time in any one interval is reported too, the stall the program itself
// causes on a machine with a processor to spare.
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <ctime>
#include <string>
#include <vector>

#include "bridge/page_message.h"
#include "app/startup.h"
#include "probes/forwarding_platform.h"

namespace {

using Clock = std::chrono::steady_clock;

// Processor time of the calling thread.
Clock::duration thread_time() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

long status_kib(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with(field)) return std::stol(line.substr(line.find(':') + 1));
  return -1;
}

class Probe {
 public:
  static constexpr std::chrono::milliseconds listed_from{8};

  void start_ticking() {
    last_ = Clock::now();
    g_timeout_add(
        5,
        [](gpointer self) -> gboolean {
          static_cast<Probe*>(self)->tick();
          return G_SOURCE_CONTINUE;
        },
        this);
  }

  void mark() {
    tick();
    if (!measuring_) {
      measuring_ = true;
      longest_ = {};
      longest_busy_ = {};
      ticks_ = 0;
      stalls_.clear();
      std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak to the current size
      rss_at_start_ = status_kib("VmRSS:");
      started_ = Clock::now();
      // The page has its payload and is about to call save_file.
      std::printf("measuring from %" G_GINT64_FORMAT "\n", g_get_monotonic_time());
      std::fflush(stdout);
      return;
    }
    measuring_ = false;
    auto ms = [](Clock::duration d) {
      return std::chrono::duration<double, std::milli>(d).count();
    };
    std::printf(
        "save took %.0f ms; longest main-loop interval %.1f ms over %ld ticks of 5 ms; "
        "peak resident memory %ld KiB above the %ld KiB at the start; "
        "most main-thread processor time in one interval %.1f ms\n",
        ms(Clock::now() - started_), ms(longest_), ticks_, status_kib("VmHWM:") - rss_at_start_,
        rss_at_start_, ms(longest_busy_));
    // In time order: the driver tells the stalls before the dialog showed
    // from those while it was up.
    std::printf("intervals over %d ms (length ms@end ms since the start, cpu ms):",
                static_cast<int>(listed_from.count()));
    for (const auto& stall : stalls_)
      std::printf(" %.1f@%.0f(cpu %.1f)", ms(stall.length), ms(stall.end), ms(stall.busy));
    std::printf("\n");
    std::fflush(stdout);
  }

 private:
  struct Stall {
    Clock::duration length, end, busy;  // end: since the start; busy: processor time
  };

  void tick() {
    auto now = Clock::now();
    auto busy = thread_time();
    if (measuring_) {
      longest_ = std::max(longest_, now - last_);
      longest_busy_ = std::max(longest_busy_, busy - last_busy_);
      ++ticks_;
      if (now - last_ > listed_from)
        stalls_.push_back({now - last_, now - started_, busy - last_busy_});
    }
    last_ = now;
    last_busy_ = busy;
  }

  Clock::time_point last_, started_;
  Clock::duration last_busy_{};
  Clock::duration longest_{};
  Clock::duration longest_busy_{};  // the main thread's processor time in one interval
  std::vector<Stall> stalls_;
  long ticks_ = 0;
  long rss_at_start_ = 0;
  bool measuring_ = false;
};

// Read with the core's own reader. A version call is a few hundred bytes:
// larger messages (the save's parts) are not copied for the look.
bool is_version_call(const std::string& message) {
  if (message.size() > 4096) return false;
  auto read = vurn::bridge::read_page_message(message);
  if (!read) return false;
  const auto* call = std::get_if<vurn::Result<vurn::bridge::CallRequest>>(&read->content);
  return call && *call && (*call)->command == "plugin:app|version";
}

// Marks the probe at each version call.
class ProbeHost final : public vurn::bench::ForwardingHost {
 public:
  ProbeHost(Host& inner, Probe& probe) : ForwardingHost(inner), probe_(probe) {}
  void on_page_call(vurn::shell::Window* w, vurn::shell::PageCall call) override {
    if (is_version_call(call.message)) probe_.mark();
    ForwardingHost::on_page_call(w, std::move(call));
  }

 private:
  Probe& probe_;
};

// Prints the moment a file dialog is asked for ("dialog asked at
// MICROSECONDS", g_get_monotonic_time): the driver tells the time up to the
// request (the transfer and the command's own work) from the dialog's start.
class ProbeDialogs final : public vurn::shell::Dialogs {
 public:
  explicit ProbeDialogs(vurn::shell::Dialogs& inner) : inner_(inner) {}
  void show_message(vurn::shell::MessageRequest request,
                    vurn::shell::MessageCompletion done) override {
    inner_.show_message(std::move(request), std::move(done));
  }
  void expect_file_dialog() override { inner_.expect_file_dialog(); }
  void prepare_file_dialog(const vurn::shell::FileDialogRequest& request) override {
    inner_.prepare_file_dialog(request);
  }
  void show_file_dialog(vurn::shell::FileDialogRequest request,
                        vurn::shell::FileCompletion done) override {
    std::printf("dialog asked at %" G_GINT64_FORMAT "\n", g_get_monotonic_time());
    std::fflush(stdout);
    inner_.show_file_dialog(std::move(request), std::move(done));
  }

 private:
  vurn::shell::Dialogs& inner_;
};

class ProbePlatform final : public vurn::bench::ForwardingPlatform {
 public:
  explicit ProbePlatform(std::unique_ptr<Platform> inner)
      : ForwardingPlatform(std::move(inner)), dialogs_(ForwardingPlatform::dialogs()) {}
  int run(vurn::shell::Host& host) override {
    ProbeHost probe_host(host, probe_);
    probe_.start_ticking();
    return ForwardingPlatform::run(probe_host);
  }
  vurn::shell::Dialogs& dialogs() override { return dialogs_; }

 private:
  Probe probe_;
  ProbeDialogs dialogs_;
};

}  // namespace

int main() {
  return vurn::app::start(std::make_unique<ProbePlatform>(vurn::shell::make_platform()));
}
