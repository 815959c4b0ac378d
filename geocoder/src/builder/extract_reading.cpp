#include "builder/extract_reading.h"

#include <bzlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "builder/xml_object_filter.h"
#include "data_error.h"

namespace pelsund {
namespace {

// The reader went away before the end: not a failure of the feeding.
struct ReaderGone {};

void writeAll(int out, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(out, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) throw ReaderGone{};
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

constexpr std::size_t chunk = 1 << 16;

}  // namespace

ExtractReading::ExtractReading(const std::string& path, PbfFindings& findings,
                               osmium::osm_entity_bits::type kinds)
    : file_(path), findings_(findings), kinds_(kinds) {
  const osmium::io::file_format format = file_.format();
  if (format != osmium::io::file_format::xml && format != osmium::io::file_format::pbf) return;
  // Opened here, so that a file that cannot be read says so itself. Without blocking, so that
  // a FIFO is refused rather than waited on.
  const int in = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) throw DataError("cannot read " + path + ": " + std::strerror(errno));
  struct stat status {};
  if (fstat(in, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(in);
    throw DataError("cannot read " + path + ": not a regular file");
  }
  // A file changed between readings is checked anew.
  const std::string identity = std::to_string(status.st_dev) + ' ' + std::to_string(status.st_ino) +
                               ' ' + std::to_string(status.st_size) + ' ' +
                               std::to_string(status.st_ctim.tv_sec) + '.' +
                               std::to_string(status.st_ctim.tv_nsec);
  if (findings_.file != identity) findings_ = PbfFindings{identity, false, {}};
  if (format == osmium::io::file_format::pbf && findings_.complete && findings_.rewritten.empty()) {
    close(in);  // nothing to leave out: read as it is
    return;
  }
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    close(in);
    throw DataError("cannot read " + path + ": no pipe to read it through");
  }
  readEnd_ = ends[0];
  // Room for a few blocks: with the default 64 KiB the reader waits on the pipe.
  fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
  const osmium::io::file_compression compression = file_.compression();
  file_ = osmium::io::File("/dev/fd/" + std::to_string(readEnd_),
                           format == osmium::io::file_format::pbf ? "pbf" : "osm");
  const int writeEnd = ends[1];
  feeder_ = std::thread([this, path, in, format, compression, writeEnd] {
    // A reader that ends early closes the pipe: its write fails with EPIPE, not the signal.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    try {
      feed(in, format, compression, writeEnd);
    } catch (const ReaderGone&) {
    } catch (const DataError& error) {
      failure_ = std::make_exception_ptr(DataError("cannot read " + path + ": " + error.what()));
    } catch (...) {
      failure_ = std::current_exception();
    }
    close(writeEnd);
  });
}

void ExtractReading::feed(int file, osmium::io::file_format format,
                          osmium::io::file_compression compression, int out) {
  // Gathered into writes of a chunk: an object at a time would cost a system call each.
  std::string kept;
  const auto sink = [&kept, out](std::string_view bytes) {
    if (kept.empty() && bytes.size() >= chunk) {
      writeAll(out, bytes);
      return;
    }
    kept += bytes;
    if (kept.size() >= chunk) {
      writeAll(out, kept);
      kept.clear();
    }
  };
  const auto skipped = [this](std::uint64_t line, const std::string& what) {
    if (shown_.size() < shownObjects) shown_.emplace_back(line, what);
    ++skipped_;
  };
  // A PBF is framed and compressed blob by blob, so it is read as it is.
  std::optional<XmlObjectFilter> xml;
  std::optional<PbfObjectFilter> pbf;
  if (format == osmium::io::file_format::pbf) {
    compression = osmium::io::file_compression::none;
    pbf.emplace(
        sink, [&skipped](const std::string& what) { skipped(0, what); }, findings_, kinds_);
  } else {
    xml.emplace(sink, skipped);
  }
  // Where the PBF filter refuses the extract, the whole blobs before are passed on: the reader
  // then ends without an error of its own, and the refusal is what is told.
  const auto filtering = [&](const auto& step) {
    try {
      step();
    } catch (const DataError&) {
      writeAll(out, kept);
      throw;
    }
  };
  std::string buffer(chunk, '\0');
  const auto pass = [&](int got) {
    const std::string_view bytes(buffer.data(), static_cast<std::size_t>(got));
    if (pbf) {
      filtering([&] { pbf->feed(bytes); });
    } else {
      xml->feed(bytes);
    }
  };
  if (compression == osmium::io::file_compression::bzip2) {
    const std::unique_ptr<FILE, decltype(&std::fclose)> in(fdopen(file, "rb"), &std::fclose);
    if (!in) {
      close(file);
      throw DataError(std::strerror(errno));
    }
    // One stream after another: parallel compressors write many.
    std::string unused;
    while (true) {
      int error = BZ_OK;
      BZFILE* stream =
          BZ2_bzReadOpen(&error, in.get(), 0, 0, unused.data(), static_cast<int>(unused.size()));
      const std::unique_ptr<BZFILE, void (*)(BZFILE*)> open(
          stream, [](BZFILE* opened) { BZ2_bzReadClose(nullptr, opened); });
      while (error == BZ_OK) {
        const int got = BZ2_bzRead(&error, stream, buffer.data(), static_cast<int>(buffer.size()));
        if (got > 0 && (error == BZ_OK || error == BZ_STREAM_END)) pass(got);
      }
      if (error != BZ_STREAM_END) throw DataError("damaged compressed data");
      void* rest = nullptr;
      int restSize = 0;
      BZ2_bzReadGetUnused(&error, stream, &rest, &restSize);
      unused.assign(static_cast<const char*>(rest), static_cast<std::size_t>(restSize));
      if (unused.empty()) {
        const int next = std::fgetc(in.get());
        if (next == EOF) break;
        unused.assign(1, static_cast<char>(next));
      }
    }
  } else {
    // zlib reads plain files as they are.
    const std::unique_ptr<gzFile_s, decltype(&gzclose)> in(gzdopen(file, "rb"), &gzclose);
    if (!in) {
      close(file);
      throw DataError(std::strerror(errno));
    }
    while (true) {
      const int got = gzread(in.get(), buffer.data(), static_cast<unsigned>(buffer.size()));
      if (got < 0) throw DataError("damaged compressed data");
      if (got == 0) break;
      pass(got);
    }
  }
  if (pbf) {
    filtering([&] { pbf->finish(); });
  } else {
    xml->finish();
  }
  writeAll(out, kept);
}

std::uint64_t ExtractReading::finish(std::vector<std::pair<std::uint64_t, std::string>>& shown) {
  if (feeder_.joinable()) {
    close(readEnd_);
    readEnd_ = -1;
    feeder_.join();
  }
  if (failure_) std::rethrow_exception(failure_);
  shown = shown_;
  return skipped_;
}

ExtractReading::~ExtractReading() {
  if (readEnd_ >= 0) close(readEnd_);
  if (feeder_.joinable()) feeder_.join();
}

}  // namespace pelsund
