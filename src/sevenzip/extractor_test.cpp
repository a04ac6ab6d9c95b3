// Every fixture archive made by 7zz (every method and filter, solid and not,
// plain, compressed and encrypted headers, volumes, leading bytes) extracts
// byte-identical to the tree it was made from, with times and the read-only
// attribute; and the extractor's safety and failure rules hold.
#include "sevenzip/extractor.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "sevenzip/crc32.h"
#include "sevenzip/test_support.h"

namespace zul::sevenzip {
namespace {

using testing::fixturePath;
using testing::fromHex;
using testing::modificationTime;

// One row of manifest.txt, with the fields in the order of its tab-separated columns; the name
// arrives hex-encoded and is decoded by fromHex.
struct Expected {
  bool isDirectory;
  uint64_t mtime;
  bool readOnly;
  uint64_t size;
  uint32_t crc;
  Text name;  // GBK, '\' separated
};

// Splits a fixture file into rows of tab-separated cells and skips blank lines; each row is padded
// to at least three cells, so a row whose trailing cells are absent (getline yields no final empty
// cell) still has row[1] and row[2].
std::vector<std::vector<std::string>> table(FileSystem& fs, const std::string& file) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(readWholeFile(fs, fixturePath(file)));
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    std::vector<std::string> cells;
    std::istringstream l(line);
    for (std::string cell; std::getline(l, cell, '\t');) cells.push_back(cell);
    while (cells.size() < 3) cells.emplace_back();
    rows.push_back(cells);
  }
  return rows;
}

// Column 0 "dir" marks a folder and column 2 "1" the read-only attribute; the size, the CRC and
// the time are parsed as decimal.
std::vector<Expected> manifest(FileSystem& fs) {
  std::vector<Expected> entries;
  for (const auto& c : table(fs, "manifest.txt")) {
    entries.push_back({c[0] == "dir", std::stoull(c[1]), c[2] == "1", std::stoull(c[3]),
                       static_cast<uint32_t>(std::stoull(c[4])), fromHex(c[5])});
  }
  return entries;
}

// Compares the folder `root` with the manifest; returns a description of
// every difference.
std::string differences(ScratchFolder& scratch, const Text& root) {
  FileSystem& fs = scratch.fs();
  std::string out;
  // Each manifest entry is checked by path under root: a folder only for existence, a file for
  // size, CRC and read-only bit, and both for their time.
  for (const Expected& e : manifest(fs)) {
    const Text path = root + e.name;
    if (e.isDirectory) {
      if (!fs.isDirectory(path)) out += "missing folder " + e.name + "\n";
    } else {
      const Bytes data = readWholeFile(fs, path);
      if (data.size() != e.size || crc32(data.data(), data.size()) != e.crc) out += "content of " + e.name + "\n";
      uint32_t attributes = 0;
      if (!fs.getAttributes(path, &attributes) || ((attributes & kAttributeReadOnly) != 0) != e.readOnly) {
        out += "read-only attribute of " + e.name + "\n";
      }
    }
    // Folder times can only match because the extractor sets them in finishDirectories, after
    // every file has been written into them.
    if (modificationTime(scratch, path) != e.mtime) out += "time of " + e.name + "\n";
  }
  // Nothing beyond the manifest (no temporary files left behind).
  size_t count = 0;
  // Walks the tree with an explicit stack, counting every file and folder; a leftover zul~N.tmp
  // file or any stray entry makes the count exceed the manifest's.
  std::vector<Text> pending{withoutTrailingSlash(root)};
  while (!pending.empty()) {
    const Text folder = pending.back();
    pending.pop_back();
    for (const DirEntry& d : fs.list(folder)) {
      ++count;
      if (d.isDirectory) pending.push_back(folder + "\\" + d.name);
    }
  }
  if (count != manifest(fs).size()) out += "entry count " + std::to_string(count) + "\n";
  return out;
}

// Each archive listed in archives.txt goes into its own fresh folder outN, so no run sees the
// files of another; column 1 holds the password in hex, and it is empty when there is none.
TEST(ExtractorTest, EveryFixtureExtractsIdentically) {
  ScratchFolder scratch;
  const auto archives = table(scratch.fs(), "archives.txt");
  // Guards against a missing or cut list, which would otherwise let the loop pass without checking
  // anything.
  ASSERT_GE(archives.size(), 15u);
  int n = 0;
  for (const auto& row : archives) {
    SCOPED_TRACE(row[0]);
    const Text destination = scratch.path() + "out" + std::to_string(n++) + "\\";
    ExtractOptions options;
    options.password = fromHex(row[1]);
    ExtractReport report;
    ASSERT_EQ(extract(scratch.fs(), fixturePath(row[0]), destination, options, &report), Status::kOk)
        << report.firstFailure;
    EXPECT_EQ(report.failures, 0u);
    EXPECT_EQ(differences(scratch, destination), "");
  }
}

TEST(ExtractorTest, ReportsEachStageOfEveryFile) {
  ScratchFolder scratch;
  ExtractOptions options;
  std::vector<ExtractEvent> events;
  // Records every event and returns true, since returning false would cancel the extraction.
  options.onEvent = [&](const ExtractEvent& e) {
    events.push_back(e);
    return true;
  };
  ASSERT_EQ(extract(scratch.fs(), fixturePath("lzma2_solid.7z"), scratch.path() + "x", options), Status::kOk);
  size_t begun = 0, done = 0;
  for (const ExtractEvent& e : events) {
    begun += e.kind == ExtractEvent::Kind::kBegin;
    done += e.kind == ExtractEvent::Kind::kDone;
    EXPECT_LE(e.written, e.size);
    // withPaths defaults to true and the extractor appends a separator to the destination "x", so
    // each target is "x\" followed by the entry name.
    EXPECT_EQ(e.destinationPath, scratch.path() + "x\\" + e.entryName);
  }
  // The fixture holds 13 files, and each one sends exactly one kBegin and one kDone event.
  EXPECT_EQ(begun, 13u);
  EXPECT_EQ(done, 13u);
  // The 2.3 MB text file reports progress between its start and its end.
  EXPECT_GT(events.size(), 2 * done);
}

// Covers encrypted headers, which fail while the archive is read, and encrypted data only, where a
// CRC or corrupt-stream failure inside an encrypted folder is reported as kWrongPassword; it also
// covers an unknown method, a text file and a missing path.
TEST(ExtractorTest, PasswordsAndMethodsFailWithTheirStatus) {
  ScratchFolder scratch;
  struct Case {
    Text archive;
    const char* password;
    Status status;
  } cases[] = {
      {fixturePath("aes_headers.7z"), "", Status::kWrongPassword},
      {fixturePath("aes_headers.7z"), "wrong", Status::kWrongPassword},
      {fixturePath("aes_data.7z"), "", Status::kWrongPassword},
      {fixturePath("aes_data.7z"), "wrong", Status::kWrongPassword},
      {testing::corpusPath("unsupported-method.7z"), "", Status::kUnsupportedMethod},
      {fixturePath("manifest.txt"), "", Status::kNotArchive},
      {fixturePath("missing.7z"), "", Status::kReadError},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive + " / " + c.password);
    const Text destination = scratch.path() + "f" + std::to_string(n++);
    ExtractOptions options;
    options.password = c.password;
    EXPECT_EQ(extract(scratch.fs(), c.archive, destination, options), c.status);
    // Nothing with data is left, under a file's own name or a temporary one.
    for (const DirEntry& d : scratch.fs().list(destination)) {
      EXPECT_TRUE(d.isDirectory || readWholeFile(scratch.fs(), destination + "\\" + d.name).empty()) << d.name;
    }
  }
}

// The link entry's stored data, its target text, is written as an ordinary file, so the path it
// names outside the destination is never followed.
TEST(ExtractorTest, AUnixLinkBecomesAPlainFileHoldingItsText) {
  ScratchFolder scratch;
  FileSystem& fs = scratch.fs();
  const Text destination = scratch.path() + "links";
  ASSERT_EQ(extract(fs, fixturePath("unix_link.7z"), destination, ExtractOptions()), Status::kOk);
  // A link would read as its target (missing here) or fail to read.
  EXPECT_EQ(readWholeFile(fs, destination + "\\link"), "../../outside/target.txt");
  // A single plain entry proves that nothing else was created, neither the link's target nor a
  // folder.
  ASSERT_EQ(fs.list(destination).size(), 1u);
  EXPECT_FALSE(fs.list(destination)[0].isDirectory);
}

// Every file under `folder`, recursively, as paths relative to it.
std::vector<Text> filesBelow(FileSystem& fs, const Text& folder) {
  std::vector<Text> files;
  std::vector<Text> pending{""};
  while (!pending.empty()) {
    const Text sub = pending.back();
    pending.pop_back();
    for (const DirEntry& d : fs.list(folder + sub)) {
      (d.isDirectory ? pending : files).push_back(sub + d.name + (d.isDirectory ? "\\" : ""));
    }
  }
  return files;
}

TEST(ExtractorTest, DamagedDataFailsOnlyItsOwnFile) {
  ScratchFolder scratch;
  FileSystem& fs = scratch.fs();
  // Non-solid: one folder per file, so damage stays within one file.
  Bytes archive = readWholeFile(fs, fixturePath("lzma2_nonsolid_plainheader.7z"));
  ASSERT_GT(archive.size(), 5000u);
  // Flips bits 3000 bytes past the 32-byte start header, within packed file data and not in the
  // header at the end.
  archive[32 + 3000] ^= 0x55;
  ASSERT_TRUE(writeWholeFile(fs, scratch.path() + "damaged.7z", archive));
  ExtractReport report;
  const Status status = extract(fs, scratch.path() + "damaged.7z", scratch.path() + "out", ExtractOptions(), &report);
  // Whether the decoder notices the damage or only the CRC check does depends on where the flipped
  // byte lands.
  EXPECT_TRUE(status == Status::kCorrupt || status == Status::kCrcError) << static_cast<int>(status);
  EXPECT_EQ(report.failures, 1u);
  const std::vector<Text> files = filesBelow(fs, scratch.path() + "out\\");
  size_t expected = 0;
  for (const Expected& e : manifest(fs)) {
    if (e.isDirectory) continue;
    ++expected;
    const bool present = fs.exists(scratch.path() + "out\\" + e.name);
    // firstFailure is the GBK, '\' separated entry name, the same form as the manifest names, so
    // exactly one file should be absent.
    EXPECT_EQ(present, e.name != report.firstFailure) << e.name;
  }
  // filesBelow lists files only, so the count also shows that the failed file left no temporary.
  EXPECT_EQ(files.size(), expected - 1);  // no temporary file left behind
}

TEST(ExtractorTest, MissingOrCutVolumesAreTruncation) {
  ScratchFolder scratch;
  FileSystem& fs = scratch.fs();
  // Only the first two volumes are copied, so reading runs past the end of the last one.
  ASSERT_TRUE(writeWholeFile(fs, scratch.path() + "v.7z.001", readWholeFile(fs, fixturePath("volumes.7z.001"))));
  ASSERT_TRUE(writeWholeFile(fs, scratch.path() + "v.7z.002", readWholeFile(fs, fixturePath("volumes.7z.002"))));
  EXPECT_EQ(extract(fs, scratch.path() + "v.7z.001", scratch.path() + "o1", ExtractOptions()), Status::kTruncated);
  const Bytes whole = readWholeFile(fs, fixturePath("lzma2_solid.7z"));
  // Keeps the first half of a whole archive, cutting off what follows it.
  ASSERT_TRUE(writeWholeFile(fs, scratch.path() + "cut.7z", whole.substr(0, whole.size() / 2)));
  EXPECT_EQ(extract(fs, scratch.path() + "cut.7z", scratch.path() + "o2", ExtractOptions()), Status::kTruncated);
  // Neither cut archive may leave a file behind, not even an empty one or a temporary.
  EXPECT_TRUE(filesBelow(fs, scratch.path() + "o1\\").empty());
  EXPECT_TRUE(filesBelow(fs, scratch.path() + "o2\\").empty());
}

TEST(ExtractorTest, AttributesAndTimesAreApplied) {
  ScratchFolder scratch;
  FileSystem& fs = scratch.fs();
  const Text out = scratch.path() + "attr\\";
  ASSERT_EQ(extract(fs, testing::corpusPath("good-attributes.7z"), out, ExtractOptions()), Status::kOk);
  struct Case {
    const char* name;
    uint32_t attributes;  // of those the tree's file system keeps
    uint64_t mtime;
  } cases[] = {
      {"hidden.txt", kAttributeHidden, 132000000000000000},
      {"ro-hidden.txt", kAttributeHidden | kAttributeReadOnly, 132000000012345670},
      {"hdir", kAttributeHidden | kAttributeDirectory, 131000000000000000},
  };
  for (const Case& c : cases) {
    uint32_t attributes = 0;
    ASSERT_TRUE(fs.getAttributes(out + c.name, &attributes)) << c.name;
#ifdef _WIN32
    const uint32_t kept = kAttributeHidden | kAttributeReadOnly | kAttributeDirectory;
#else
    // The expected attributes are masked to the bits this platform's file system keeps, so a bit
    // it drops does not count as a difference.
    const uint32_t kept = kAttributeReadOnly | kAttributeDirectory;  // no hidden bit on POSIX
#endif
    EXPECT_EQ(attributes & kept, c.attributes & kept) << c.name;
    EXPECT_EQ(modificationTime(scratch, out + c.name), c.mtime) << c.name;
  }
  // A second extraction replaces the read-only file.
  EXPECT_EQ(extract(fs, testing::corpusPath("good-attributes.7z"), out, ExtractOptions()), Status::kOk);
}

TEST(ExtractorTest, MissingDestinationFoldersAreCreatedForEitherSeparator) {
  ScratchFolder scratch;
  // The second destination is a host path with '/' separators, which the extractor splits at the
  // last '/' to create its missing parents.
  for (const Text& destination : {scratch.path() + "w\\x\\y", Text(scratch.hostPath()) + "/h/a/b"}) {
    EXPECT_EQ(extract(scratch.fs(), testing::corpusPath("good-copy.7z"), destination, ExtractOptions()), Status::kOk);
    EXPECT_EQ(readWholeFile(scratch.fs(), destination + "\\hello.txt"), "hello, corpus\n") << destination;
  }
}

// A null relative value means the name must be refused; otherwise it gives the expected GBK, '\'
// separated result.
TEST(ExtractorTest, UnsafeNamesAreRefused) {
  struct Case {
    std::u16string name;
    const char* relative;  // null: refused
  } cases[] = {
      {u"a/b\\c.txt", "a\\b\\c.txt"},
      {u"dir/", "dir"},
      {u"\u4e2d\u6587.txt", "\xd6\xd0\xce\xc4.txt"},
      {u"/etc/passwd", nullptr},
      {u"\\windows\\x", nullptr},
      {u"C:\\x", nullptr},
      {u"c:x", nullptr},
      {u"a/../../x", nullptr},
      {u"..", nullptr},
      {u"a//b", nullptr},
      {u"CON", nullptr},
      {u"dir/nul.txt", nullptr},
      {u"com1", nullptr},
      {u"lpt9.log", nullptr},
      {u"file:stream", nullptr},
      {u"trailing.", nullptr},
      {u"blank ", nullptr},
      {u"what?", nullptr},
      {u"", nullptr},
      {u"\U0001F600.txt", nullptr},  // no GBK form
  };
  for (const Case& c : cases) {
    Text relative;
    const bool safe = safeRelativePath(c.name, &relative);
    // Narrowing each char16_t to char makes only a rough label for the failure message.
    EXPECT_EQ(safe, c.relative != nullptr) << std::string(c.name.begin(), c.name.end());
    if (c.relative) {
      EXPECT_EQ(relative, c.relative);
    }
  }
}

}  // namespace
}  // namespace zul::sevenzip
