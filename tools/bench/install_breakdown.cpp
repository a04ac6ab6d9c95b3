// Where a silent install's time goes, measured inside one Windows process on
// a setup file, phase by phase, for the silent-install benchmark:
//
//   install_breakdown SETUP DESTINATION [THREADS]
//
//   locate   finding the configuration and payload sections (start-up)
//   header   reading the payload archive's header
//   decode   decoding every folder into memory, nothing written, with as
//            many decoding threads as the install uses (or THREADS)
//   crc      CRC-32 of the decoded bytes
//   extract  the whole extraction into DESTINATION, as the install does it
//   writes   extract less header, decode and CRC: creating and writing files
//
// Printed as "name seconds" lines.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/file_slice.h"
#include "platform/win32/win32_platform.h"
#include "sevenzip/crc32.h"
#include "sevenzip/extractor.h"
#include "sevenzip/folder_decoder.h"
#include "startup/setup_package.h"

namespace {

double now() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: install_breakdown SETUP DESTINATION\n");
    return 2;
  }
  namespace sz = zul::sevenzip;
  zul::win32::Win32FileSystem fs;
  const zul::Text setup = argv[1], destination = argv[2];

  double start = now();
  zul::SectionReader io(fs);
  const zul::SectionLocation config = zul::locateSectionBackward(io, setup, zul::kConfigOpen, zul::kConfigClose);
  const zul::Bytes configBytes = zul::readSection(io, setup, config);
  const zul::SectionLocation payload = zul::locatePayloadSection(io, setup, config);
  const double locate = now() - start;
  if (!payload.found) {
    std::fprintf(stderr, "no payload section\n");
    return 1;
  }
  zul::SlicedFileSystem files(fs);
  const zul::Text archivePath = files.addSlice(setup, payload.offset, payload.size, zul::Bytes("7z"));

  start = now();
  sz::ByteSource source;
  sz::Archive archive;
  if (source.open(files, archivePath) != sz::Status::kOk ||
      sz::readArchive(source, "", {}, &archive) != sz::Status::kOk) {
    std::fprintf(stderr, "the payload archive cannot be read\n");
    return 1;
  }
  const double header = now() - start;

  const unsigned threads =
      argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : std::max(1u, std::thread::hardware_concurrency());
  std::vector<uint8_t> buffer(1 << 20);
  double decode = 0, crc = 0;
  uint64_t bytes = 0;
  for (size_t f = 0; f < archive.folders.size(); ++f) {
    start = now();
    std::unique_ptr<sz::Stream> stream;
    if (sz::openFolder(source, archive, f, "", {}, &stream, threads) != sz::Status::kOk) return 1;
    uint32_t sum = 0;
    for (;;) {
      size_t got = 0;
      const double at = now();
      if (stream->read(buffer.data(), buffer.size(), &got) != sz::Status::kOk) return 1;
      const double decoded = now();
      decode += decoded - at;
      if (got == 0) break;
      sum = sz::crc32Update(sum, buffer.data(), got);
      crc += now() - decoded;
      bytes += got;
    }
  }

  start = now();
  sz::ExtractReport report;
  sz::ExtractOptions options;
  options.threads = threads;
  if (sz::extract(files, archivePath, destination, options, &report) != sz::Status::kOk) {
    std::fprintf(stderr, "the extraction failed\n");
    return 1;
  }
  const double extract = now() - start;
  std::printf("files %zu, %llu bytes, %u decoding threads\n", report.filesWritten,
              static_cast<unsigned long long>(bytes), threads);
  std::printf("locate %.3f\nheader %.3f\ndecode %.3f\ncrc %.3f\nextract %.3f\nwrites %.3f\n", locate, header, decode,
              crc, extract, extract - header - decode - crc);
  return 0;
}
