// Packs a host folder with the archive writer and prints the input size, the
// archive size and the wall time, for comparison with 7-Zip.
//
//   zulpack_archive_bench FOLDER OUT.7z [--threads N] [--preset N] [--password P] [--non-solid]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive_writer.h"
#include "platform/text_codec.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s FOLDER OUT.7z [--threads N] [--preset N] [--password P] [--non-solid]\n", argv[0]);
    return 2;
  }
  zul::pack::ArchiveOptions options;
  // Options begin at argv[3], since FOLDER and OUT.7z are fixed at argv[1] and argv[2]. A value
  // flag with nothing after it fails the i + 1 < argc test and is reported as an unknown option.
  for (int i = 3; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--non-solid") {
      options.solid = false;
    } else if (i + 1 < argc && flag == "--threads") {
      options.threads = atoi(argv[++i]);
    } else if (i + 1 < argc && flag == "--preset") {
      options.preset = atoi(argv[++i]);
    } else if (i + 1 < argc && flag == "--password") {
      options.password = argv[++i];
    } else {
      fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    }
  }
  const fs::path root = argv[1];
  std::vector<fs::path> paths;
  for (const auto& item : fs::recursive_directory_iterator(root)) paths.push_back(item.path());
  // Sorting gives an entry order that does not depend on the directory iterator. This keeps runs
  // comparable, and a folder sorts before everything under it, since a path sorts before the
  // longer paths it prefixes.
  std::sort(paths.begin(), paths.end());
  std::vector<zul::pack::ArchiveEntry> entries;
  uint64_t bytes = 0;
  for (const fs::path& path : paths) {
    zul::pack::ArchiveEntry entry;
    // Entry names are relative to FOLDER and must convert to GBK strictly. One name without a GBK
    // form stops the bench before the archive is written.
    if (!zul::utf8ToGbk(fs::relative(path, root).string(), &entry.name, zul::Conversion::kStrict)) {
      fprintf(stderr, "%s: the name has no GBK form\n", path.c_str());
      return 1;
    }
    // Folders get no hostPath and add nothing to input_bytes, so only regular file sizes are
    // summed.
    entry.isDirectory = fs::is_directory(path);
    if (!entry.isDirectory) {
      entry.hostPath = path.string();
      bytes += fs::file_size(path);
    }
    entries.push_back(std::move(entry));
  }
  // The clock starts after the folder scan, so the printed seconds cover only writeArchive.
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  if (!zul::pack::writeArchive(entries, options, argv[2], &error)) {
    fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The archive size is read back from the written file, not reported by the writer.
  printf("input_bytes=%llu archive_bytes=%llu seconds=%.2f\n", static_cast<unsigned long long>(bytes),
         static_cast<unsigned long long>(fs::file_size(argv[2])), seconds);
  return 0;
}
