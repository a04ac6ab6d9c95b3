// Scans a large generated setup file for its sections, and reports the speed
// and the peak memory for scripts/bench.d/section-scan.sh.
//
//   section_scan_bench FILE SIZE_MIB
//
// The file is made once (its folder too) and kept: a stub, a payload of
// pseudo-random bytes and a configuration section. Two figures: what
// start-up reads to find the sections (the payload's end is found from the
// configuration block, so the payload is not scanned), and a forward scan of
// the whole payload for its closing pattern, the worst case, as MB/s.
// Printed as "name value" lines.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/fake/native_file_system.h"
#include "startup/setup_package.h"

namespace {

bool makeFile(const std::string& path, uint64_t payloadBytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const auto put = [out](const std::string& s) { std::fwrite(s.data(), 1, s.size(), out); };
  put(std::string(300 * 1024, 'S'));
  put(zul::sectionBlockHead(zul::kPackageModeOpen) + "zul-1" + zul::sectionBlockTail(zul::kPackageModeClose));
  put(zul::sectionBlockHead(zul::kPayloadOpen) + std::string(zul::kSevenZipSignature));
  std::string buffer(1 << 20, '\0');
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (uint64_t written = 0; written < payloadBytes; written += buffer.size()) {
    for (size_t i = 0; i < buffer.size(); i += 8) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      std::memcpy(&buffer[i], &x, 8);
    }
    put(buffer);
  }
  put(zul::sectionBlockTail(zul::kPayloadClose) + zul::sectionBlockHead(zul::kConfigOpen) +
      std::string(64 * 1024, 'c') + zul::sectionBlockTail(zul::kConfigClose));
  return std::fclose(out) == 0;
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: section_scan_bench FILE SIZE_MIB\n");
    return 2;
  }
  const std::string path = argv[1];
  const uint64_t mib = std::strtoull(argv[2], nullptr, 10);
  std::error_code ec;
  const auto existing = std::filesystem::file_size(path, ec);
  if ((ec || existing < mib * 1048576) && !makeFile(path, mib * 1048576)) {
    std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
    return 1;
  }
  const uint64_t size = std::filesystem::file_size(path);
  // Read the file once so that the timing measures the scan, not the disk.
  if (FILE* warm = std::fopen(path.c_str(), "rb")) {
    std::string buffer(1 << 24, '\0');
    while (std::fread(buffer.data(), 1, buffer.size(), warm) > 0) {
    }
    std::fclose(warm);
  }

  zul::NativeFileSystem fs("/");
  zul::SectionReader io(fs);
  auto start = std::chrono::steady_clock::now();
  const zul::Bytes mode = zul::readSectionForward(io, path, zul::kPackageModeOpen, zul::kPackageModeClose);
  const auto configAt = zul::locateSectionBackward(io, path, zul::kConfigOpen, zul::kConfigClose);
  const zul::Bytes config = zul::readSection(io, path, configAt);
  const auto payload = zul::locatePayloadSection(io, path, configAt);
  const double startup = seconds(start);

  start = std::chrono::steady_clock::now();
  const auto scanned = zul::locateSectionForward(io, path, zul::kPayloadOpen, zul::kPayloadClose);
  const double scan = seconds(start);

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("file_mb %.0f\n", static_cast<double>(size) / 1e6);
  std::printf("startup_seconds %.4f\n", startup);
  std::printf("scan_seconds %.3f\n", scan);
  std::printf("scan_mb_per_second %.0f\n", static_cast<double>(scanned.size) / 1e6 / scan);
  std::printf("peak_rss_mib %.1f\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  const bool ok = mode == "zul-1" && config.size() == 64 * 1024 && payload.found && scanned.found &&
                  payload.offset == scanned.offset && payload.size == scanned.size;
  if (!ok) std::printf("error the sections were not found as written\n");
  return ok ? 0 : 1;
}
