#include "commands/prefetch_command.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>
#include <unordered_set>

#include "address/normalise.h"
#include "chain/configured_chain.h"
#include "chain/source_chain.h"
#include "commands/command_table.h"
#include "commands/environment.h"
#include "data_error.h"
#include "online/answer_store.h"
#include "online/request_stop.h"
#include "online/server_source.h"
#include "online/shared_by_path.h"
#include "protocol/request.h"
#include "settings/setting_value.h"

namespace pelsund {
namespace {

constexpr int exitInterrupted = 130;
constexpr int defaultJobs = 4;
constexpr int maxJobs = 256;
constexpr auto progressInterval = std::chrono::milliseconds(200);

// Only notes the signal: the workers take no further address, no request waiting for its turn
// is sent, and the answers so far are written to the cache as the run ends.
extern "C" void stopPrefetch(int) { stopRequests(); }

struct Options {
  int jobs = defaultJobs;
  std::string file;  // empty: standard input
};

// When wholeSetting throws, the assignment is never reached, so `jobs` keeps its value.
bool readJobs(std::string_view text, int& jobs) {
  try {
    jobs = static_cast<int>(wholeSetting("-j", text, 1, maxJobs));
    return true;
  } catch (const SettingError&) {
    return false;
  }
}

// Takes "-j 8" and "-j8" alike, and a later count replaces an earlier one. A second file name or
// an unknown word with a leading dash fails the whole reading.
bool readOptions(const std::vector<std::string>& arguments, Options& options) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (word == "-j") {
      if (++i == arguments.size() || !readJobs(arguments[i], options.jobs)) return false;
    } else if (word.rfind("-j", 0) == 0) {
      if (!readJobs(std::string_view(word).substr(2), options.jobs)) return false;
    } else if (options.file.empty() && (word == "-" || word[0] != '-')) {
      options.file = word == "-" ? "" : word;
    } else {
      return false;
    }
  }
  return true;
}

// The addresses of a prefetch file, and how many of its lines were refused.
struct AddressList {
  std::vector<std::string> addresses;
  std::size_t refused = 0;
};

// The next line of `in` without its LF or CR LF, as far as `limit` bytes; `length` is its whole
// length. False at the end of the input.
bool readBoundedLine(std::istream& in, std::size_t limit, std::string& line, std::size_t& length) {
  line.clear();
  length = 0;
  std::streambuf& buffer = *in.rdbuf();
  int byte = 0;
  int previous = 0;
  for (; (byte = buffer.sbumpc()) != std::char_traits<char>::eof() && byte != '\n';
       previous = byte) {
    if (++length <= limit) line += static_cast<char>(byte);
  }
  if (previous == '\r') {
    if (length <= limit) line.pop_back();
    --length;
  }
  return byte == '\n' || length > 0 || previous == '\r';
}

// The addresses of `in`, each once (as normalised), empty lines left out. A line longer than
// any address is refused with a line on standard error, and never held whole: it may be a file
// that is no list of addresses at all.
AddressList readAddresses(std::istream& in) {
  AddressList list;
  std::unordered_set<std::string> seen;
  std::string line;
  std::size_t length = 0;
  for (std::size_t number = 1; readBoundedLine(in, maxAddressBytes, line, length); ++number) {
    if (length > maxAddressBytes) {
      std::cerr << "pelsund: prefetch: line " << number << " is " << length
                << " bytes long, more than " << maxAddressBytes << "; not looked up\n";
      ++list.refused;
      continue;
    }
    std::string normalised = normaliseAddress(line);
    if (!normalised.empty() && seen.insert(std::move(normalised)).second) {
      list.addresses.push_back(line);
    }
  }
  return list;
}

// What the workers share.
struct Progress {
  // Index of the next address to hand out. It runs past the end of the list, as each worker that
  // finds the list used up has raised it once more.
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  std::atomic<std::size_t> found{0};
  std::atomic<std::size_t> failed{0};
  std::mutex mutex;  // guards standard error and `finished`
  std::condition_variable changed;
  // Workers that have ended, for whatever reason; the main thread waits until it equals the number
  // started.
  int finished = 0;
  bool bar = false;
};

// Assumes that the rest goes at the average pace so far: 10 of 40 done in 30 seconds leaves 30 *
// 30 / 10 = 90 seconds, shown as "1:30". With nothing done there is no pace yet, and the division
// would be by zero.
std::string timeLeft(std::chrono::steady_clock::duration elapsed, std::size_t done,
                     std::size_t total) {
  if (done == 0) return "--:--";
  const auto left = std::chrono::duration_cast<std::chrono::seconds>(elapsed) *
                    static_cast<long>(total - done) / static_cast<long>(done);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", static_cast<long>(left.count() / 60),
                static_cast<long>(left.count() % 60));
  return text;
}

void drawBar(std::size_t done, std::size_t total, std::chrono::steady_clock::duration elapsed) {
  constexpr int width = 30;
  // 10 of 40 fills 10 * 30 / 40 = 7 of the 30 places, rounded down, so the bar is full only when
  // all are done.
  const int filled = total == 0 ? width : static_cast<int>(done * width / total);
  std::cerr << "\rprefetch [" << std::string(filled, '#') << std::string(width - filled, ' ')
            << "] " << done << '/' << total << ", " << timeLeft(elapsed, done, total) << " left "
            << std::flush;
}

void work(const std::vector<SourceDescription>& sources, const std::vector<std::string>& addresses,
          Progress& progress) {
  // Collects the messages of one lookup, so that they are printed in one piece and not mixed with
  // those of other threads.
  std::ostringstream diagnostics;
  try {
    SourceChain chain(sources);
    // The stop is tested before an index is taken, so no address is claimed after it. The atomic
    // increment gives each index to one worker only.
    for (std::size_t i; !requestsStopped() && (i = progress.next++) < addresses.size();) {
      const Finding finding = chain.locate(addresses[i], diagnostics);
      // A lookup cut short by the stop is neither done nor failed.
      if (requestsStopped() && finding.answer.status == Status::failure) break;
      if (finding.answer.status == Status::found) ++progress.found;
      if (finding.answer.status == Status::failure) ++progress.failed;
      ++progress.done;
      if (diagnostics.tellp() > 0) {
        const std::lock_guard lock(progress.mutex);
        // Blanks out the bar, so that the messages start on a clean line; the main thread draws it
        // again at its next turn.
        if (progress.bar) std::cerr << '\r' << std::string(72, ' ') << '\r';
        std::cerr << diagnostics.str();
        diagnostics.str("");
      }
    }
  } catch (const DataError& error) {
    const std::lock_guard lock(progress.mutex);
    std::cerr << "pelsund: " << error.what() << '\n';
    // This worker gives up, and counting the whole list as failed makes a run with addresses end
    // in failure whatever the others achieve. runPrefetch caps the sum at the number of addresses.
    progress.failed += addresses.size();
  }
  const std::lock_guard lock(progress.mutex);
  // Reached after a used-up list, a stop and a DataError alike; a worker that left without
  // counting itself would keep the main thread waiting for ever.
  ++progress.finished;
  progress.changed.notify_all();
}

}  // namespace

int runPrefetch(const std::vector<std::string>& arguments) {
  Options options;
  if (!readOptions(arguments, options)) {
    std::cerr << "usage: " << commandForm("prefetch") << "   (N from 1 to " << maxJobs << ")\n";
    return 2;
  }
  std::ifstream file;
  if (!options.file.empty()) {
    file.open(options.file, std::ios::binary);
    if (!file) {
      std::cerr << "pelsund: cannot read " << options.file << ": " << std::strerror(errno) << '\n';
      return 1;
    }
  }
  AddressList list;
  try {
    list = readAddresses(options.file.empty() ? std::cin : file);
  } catch (const DataError& error) {
    std::cerr << "pelsund: " << error.what() << '\n';
    return 1;
  }
  const std::vector<std::string>& addresses = list.addresses;
  ConfiguredChain chain;
  try {
    chain = configuredChain(environmentValue);
  } catch (const DataError& error) {
    std::cerr << "pelsund: " << error.what() << '\n';
    return 1;
  }

  if (std::none_of(chain.sources.begin(), chain.sources.end(),
                   [](const SourceDescription& s) { return serviceKind(s.kind).has_value(); })) {
    std::cerr << "pelsund: prefetch: no online source is configured (see pelsund config), so "
                 "there is nothing to cache\n";
    return 0;
  }

  // Held open for the whole run, so that what failed to reach the file is known at its end.
  std::shared_ptr<AnswerStore> store;
  try {
    if (!chain.cachePath.empty()) store = sharedByPath<AnswerStore>(chain.cachePath);
  } catch (const DataError& error) {
    std::cerr << "pelsund: " << error.what() << '\n';
    return 1;
  }
  Progress progress;
  progress.bar = isatty(STDERR_FILENO) != 0;
  std::signal(SIGINT, stopPrefetch);
  std::signal(SIGTERM, stopPrefetch);
  const auto start = std::chrono::steady_clock::now();
  const int jobs = static_cast<int>(
      std::min<std::size_t>(options.jobs, std::max<std::size_t>(addresses.size(), 1)));
  std::vector<std::thread> workers;
  for (int j = 0; j < jobs; ++j) {
    workers.emplace_back(work, std::cref(chain.sources), std::cref(addresses), std::ref(progress));
  }
  {
    std::unique_lock lock(progress.mutex);
    while (progress.finished < jobs) {
      progress.changed.wait_for(lock, progressInterval);
      if (progress.bar) {
        drawBar(progress.done, addresses.size(), std::chrono::steady_clock::now() - start);
      }
    }
    if (progress.bar) std::cerr << '\n';
  }
  for (std::thread& worker : workers) worker.join();
  AnswerLosses lost;
  if (store) {
    store->flush();
    lost = store->losses();
  }
  if (requestsStopped()) {
    std::cerr << "pelsund: prefetch: interrupted after " << progress.done << " of "
              << addresses.size() << " addresses; their answers are kept\n";
    return exitInterrupted;
  }

  // An answer that did not reach the file is a failure of its address, and so is a line
  // refused.
  const std::size_t total = addresses.size() + list.refused;
  const std::size_t found =
      progress.found - std::min<std::size_t>(progress.found, static_cast<std::size_t>(lost.found));
  const std::size_t failed = std::min(
      progress.failed.load() + static_cast<std::size_t>(lost.found + lost.notFound) + list.refused,
      total);
  const std::size_t notFound = total - std::min(total, found + failed);
  std::cout << total << " addresses: " << found << " found, " << notFound << " not found, "
            << failed << " failed\n";
  return failed == 0 ? 0 : 1;
}

}  // namespace pelsund
