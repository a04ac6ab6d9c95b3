// Extracts an archive with the built-in reader and prints the wall time and
// the peak resident memory, for scripts/bench.d/sevenzip-extract.sh.
//
//   zul7z_bench ARCHIVE DESTINATION [--threads N] [--password PASSWORD]     (host paths)
//
// --threads: decoding threads (default: one per processor).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/fake/native_file_system.h"
#include "sevenzip/extractor.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: zul7z_bench ARCHIVE DESTINATION [--threads N] [--password PASSWORD]\n");
    return 2;
  }
  zul::NativeFileSystem fs("/");
  zul::sevenzip::ExtractOptions options;
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--threads") {
      options.threads = static_cast<unsigned>(std::atoi(argv[i + 1]));
    } else if (flag == "--password") {
      options.password = argv[i + 1];
    } else {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    }
  }
  zul::sevenzip::ExtractReport report;
  const auto start = std::chrono::steady_clock::now();
  const zul::sevenzip::Status status = zul::sevenzip::extract(fs, argv[1], argv[2], options, &report);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("status %d (%s)\nfiles %zu\nseconds %.3f\npeak_rss_kib %ld\n", static_cast<int>(status),
              std::string(zul::sevenzip::statusMessage(status)).c_str(), report.filesWritten, seconds,
              usage.ru_maxrss);
  return status == zul::sevenzip::Status::kOk ? 0 : 1;
}
