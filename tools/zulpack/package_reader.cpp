/*
 * Opens a file made by the package builder, or a plain 7z archive, and lists, tests or extracts
 * its configuration archive and payload. open tells the kinds apart by the first eight bytes and
 * the marked sections. For a setup file, openSetupFile derives the configuration password from the
 * stub, reads data.ini and works out where the payload lies, leaving the paths the 7z reader opens
 * in configArchive_ and payloadArchive_. Those paths reach the reader through Files, which serves
 * host files and slices of the setup file and swallows everything written under the test root. The
 * list, test and extract methods read the state that open leaves behind.
 */
#include "package_reader.h"

#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "config/ini_file.h"
#include "config/package_config.h"
#include "pe_resources.h"
#include "platform/crypto.h"
#include "platform/fake/native_file_system.h"
#include "platform/file_slice.h"
#include "platform/text_codec.h"
#include "sevenzip/archive.h"
#include "sevenzip/extractor.h"
#include "startup/payload_plan.h"

namespace zul::pack {
namespace {

namespace fs = std::filesystem;

// The destination of a test: files written there are decoded and checked,
// then dropped.
const Text kDiscardRoot = "/\x01zulpack-test";

// A prefix test: rfind starting at position 0 can only match at the start, so any path that begins
// with the test root counts as under it.
bool underDiscardRoot(const Text& path) { return path.rfind(kDiscardRoot, 0) == 0; }

// A file that takes every write and keeps nothing.
class DiscardFile : public RandomFile {
 public:
  // The size is the furthest byte any write has reached, so the extractor sees the length it
  // wrote.
  bool size(uint64_t* bytes) override {
    *bytes = size_;
    return true;
  }
  // Nothing is stored, so every read returns zero bytes.
  size_t readAt(uint64_t, void*, size_t) override { return 0; }
  bool writeAt(uint64_t offset, const void*, size_t count) override {
    // For example, 5 bytes written at offset 10 and then 3 bytes at offset 0 leave the size at 15.
    size_ = std::max<uint64_t>(size_, offset + count);
    return true;
  }
  bool setModificationTime(uint64_t) override { return true; }

 private:
  uint64_t size_ = 0;
};

// An entry's stored name as a host path for a listing.
std::string listedName(std::u16string_view name) {
  // 7z stores names with backslash separators. The listing shows them UTF-8 and '/' separated, as
  // EntryInfo documents.
  std::string out = utf16ToUtf8(name);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// The reader's message for `status`, with the failing entry converted from GBK appended only when
// one is named.
std::string describe(sevenzip::Status status, const Text& entry = {}) {
  std::string message(sevenzip::statusMessage(status));
  if (!entry.empty()) message += " (first failing entry: " + gbkToUtf8(entry) + ")";
  return message;
}

// A fresh host folder removed with everything in it when the holder ends.
class TemporaryFolder {
 public:
  // mkdtemp replaces the XXXXXX in place. If it fails, path_ stays empty, which openSetupFile
  // checks before it uses the folder.
  TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "zulpack-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  // The error_code overload keeps the destructor from throwing. A folder that cannot be removed is
  // left behind silently.
  ~TemporaryFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

// The host's files through the FileSystem interface, plus the archives cut
// out of the setup file, read in place.
class PackageReader::Files : public SlicedFileSystem {
 public:
  Files() : SlicedFileSystem(native_) {}

  // Folders made under the test destination, which holds no files.
  std::set<Text> discardFolders;

  // Under the test root, only the create modes get a file, and it is a DiscardFile. Reading there
  // gives null, because nothing written is kept.
  std::unique_ptr<RandomFile> open(const Text& path, OpenMode mode) override {
    if (underDiscardRoot(path)) {
      return mode == OpenMode::kCreate || mode == OpenMode::kCreateNew ? std::make_unique<DiscardFile>() : nullptr;
    }
    return SlicedFileSystem::open(path, mode);
  }
  bool exists(const Text& path) override {
    // Under the test root, only folders recorded by createDirectory exist. Files never do, so the
    // extractor never finds an earlier file to replace.
    if (underDiscardRoot(path)) return isDirectory(path);
    return SlicedFileSystem::exists(path);
  }
  bool isDirectory(const Text& path) override {
    if (underDiscardRoot(path)) return path == kDiscardRoot || discardFolders.count(path) != 0;
    return SlicedFileSystem::isDirectory(path);
  }
  // Recording the folder lets later isDirectory and exists calls under the test root answer true.
  bool createDirectory(const Text& path) override {
    if (!underDiscardRoot(path)) return SlicedFileSystem::createDirectory(path);
    discardFolders.insert(path);
    return true;
  }
  // Removing files, setting attributes and setting times under the test root succeed without doing
  // anything. Reading attributes there fails, because none are stored.
  bool removeFile(const Text& path) override { return underDiscardRoot(path) || SlicedFileSystem::removeFile(path); }
  bool moveFile(const Text& from, const Text& to) override {
    // A move only succeeds without effect when both ends are under the test root. A move into or
    // out of it goes to the host.
    if (underDiscardRoot(from) && underDiscardRoot(to)) return true;
    return SlicedFileSystem::moveFile(from, to);
  }
  bool getAttributes(const Text& path, uint32_t* attributes) override {
    return !underDiscardRoot(path) && SlicedFileSystem::getAttributes(path, attributes);
  }
  bool setAttributes(const Text& path, uint32_t attributes) override {
    return underDiscardRoot(path) || SlicedFileSystem::setAttributes(path, attributes);
  }
  bool setModificationTime(const Text& path, uint64_t filetime) override {
    return underDiscardRoot(path) || SlicedFileSystem::setModificationTime(path, filetime);
  }

 private:
  // Host paths are resolved from the filesystem root, so the absolute paths built in open are used
  // as they are.
  NativeFileSystem native_{"/"};
};

PackageReader::PackageReader() : files_(std::make_unique<Files>()) {}
PackageReader::~PackageReader() = default;

// Resets path_, then sets either the setup-file state or payloadArchive_ for a plain archive.
// Methods that follow depend on which of these was set.
bool PackageReader::open(const std::string& path, std::string* error) {
  path_ = path;
  std::error_code ec;
  // An error from either call ends up in ec, so both are reported by the one check.
  const fs::path absolute = fs::absolute(path, ec);
  fileSize_ = fs::file_size(absolute, ec);
  if (ec) {
    *error = path + ": " + ec.message();
    return false;
  }
  Text file;
  // The 7z reader and the file system take GBK paths, so a host path that GBK cannot hold is
  // refused rather than altered.
  if (!utf8ToGbk(absolute.string(), &file, Conversion::kStrict)) {
    *error = path + ": the path has a character that GBK cannot hold";
    return false;
  }
  auto handle = files_->open(file, OpenMode::kRead);
  char signature[8] = {};
  // A file shorter than 8 bytes passes if all of it is read. For a 5-byte file, readAt returns 5 =
  // min(5, 8). The zero padding then keeps the signature from matching.
  if (!handle || handle->readAt(0, signature, sizeof signature) != std::min<uint64_t>(fileSize_, 8)) {
    *error = path + ": cannot be read";
    return false;
  }
  // The handle is closed here, before the section readers and the 7z source open the same file
  // again.
  handle.reset();
  if (std::string_view(signature, 8) != kSevenZipSignature) {
    SectionReader io(*files_);
    io.emptyFileRetries = 0;
    // The configuration section is searched from the end of the file and the package mode from the
    // start. Both locations are kept for the accessors and for openSetupFile.
    configSection_ = locateSectionBackward(io, file, kConfigOpen, kConfigClose);
    modeSection_ = locateSectionForward(io, file, kPackageModeOpen, kPackageModeClose);
    if (configSection_.found) {
      setupFile_ = true;
      // The archive's second byte is stored changed.
      configArchive_ = files_->addSlice(file, configSection_.offset, configSection_.size, Bytes("7z"));
      return openSetupFile(file, error);
    }
    if (modeSection_.found) {
      // An uninstaller: the stub and its package mode, nothing to extract.
      setupFile_ = true;
      packageMode_ = readSectionForward(io, file, kPackageModeOpen, kPackageModeClose);
      const uint64_t head = kPackageModeOpen.size() + 2;  // gap byte, marker, 0x01
      // With, for example, a 20-byte open marker, head is 22, and a mode section at offset 1000
      // gives a stub of 978 bytes. An offset below head gives 0.
      stubSize_ = modeSection_.offset >= head ? modeSection_.offset - head : 0;
      // An uninstaller opens with no configuration archive and no payload path, so payloadSource
      // later reports "no payload".
      if (packageMode_ == kUninstallerMode) return true;
      *error = path + ": package mode \"" + gbkToUtf8(packageMode_) +
               "\" but no configuration section: the file is cut short or damaged, and the installer has no "
               "package to install";
      return false;
    }
  }
  // Reached for a file that starts with the 7z signature, and for one with neither section, which
  // is tried as an archive.
  payloadArchive_ = file;
  sevenzip::ByteSource source;
  sevenzip::Archive archive;
  sevenzip::Status status = source.open(*files_, payloadArchive_);
  if (status == sevenzip::Status::kOk) status = sevenzip::readArchive(source, "", {}, &archive);
  if (status == sevenzip::Status::kNotArchive) {
    *error = path + ": neither a setup file (no configuration section) nor a 7z archive";
    return false;
  }
  // kWrongPassword is accepted: an archive with encrypted headers still opens here, and its
  // password is supplied later to list, test or extract it.
  if (status != sevenzip::Status::kOk && status != sevenzip::Status::kWrongPassword) {
    *error = payloadFailure(status, "", {});
    return false;
  }
  return true;
}

// Called only from open, after configSection_, modeSection_ and configArchive_ are set.
bool PackageReader::openSetupFile(const Text& file, std::string* error) {
  SectionReader io(*files_);
  io.emptyFileRetries = 0;
  packageMode_ = readSectionForward(io, file, kPackageModeOpen, kPackageModeClose);
  // The stub is everything before the package-mode section. An empty stub means the marker was not
  // found where expected.
  const Bytes stub = readStubPart(io, file, kPackageModeOpen);
  stubSize_ = stub.size();
  if (stub.empty() || !modeSection_.found) {
    *error = path_ + ": no package-mode section (damaged or missing markers): the program would not run as an "
             "installer";
    return false;
  }
  if (packageMode_ != kInstallerMode && packageMode_ != kUninstallerMode) {
    *error = path_ + ": the package mode reads \"" + gbkToUtf8(packageMode_) +
             "\", neither \"zul-1\" nor \"zul-2\": the section is damaged and the program would not run as an "
             "installer";
    return false;
  }
  // Each failure case returns with its own message. Only kOk reaches the code below, with
  // configPassword_ filled.
  switch (configArchivePasswordOf(stub, &configPassword_)) {
    case PeStatus::kOk: break;
    case PeStatus::kNotPe: *error = path_ + ": the stub part is not a Windows executable"; return false;
    case PeStatus::kCorrupt: *error = path_ + ": the stub part's resources are damaged"; return false;
    case PeStatus::kNotFound: *error = path_ + ": the stub part has no resource KEY 250"; return false;
  }
  // The payload section is located relative to the configuration section found in open.
  payloadSection_ = locatePayloadSection(io, file, configSection_);

  // The folder lives until this function returns. data.ini is read into memory before the folder
  // is removed.
  TemporaryFolder scratch;
  Text scratchGbk;
  if (scratch.path().empty() || !utf8ToGbk(scratch.path(), &scratchGbk, Conversion::kStrict)) {
    *error = "cannot create a temporary folder";
    return false;
  }
  sevenzip::ExtractOptions options;
  options.password = configPassword_;
  // Only data.ini is extracted, matched after lower-casing ASCII letters, so "DATA.INI" is also
  // selected.
  options.select = [](const Text& name) { return asciiLower(name) == kDataIni; };
  sevenzip::ExtractReport report;
  const sevenzip::Status status = sevenzip::extract(*files_, configArchive_, scratchGbk, options, &report);
  if (status == sevenzip::Status::kWrongPassword) {
    *error = path_ + ": the configuration archive does not open with the password of the stub's KEY 250";
    return false;
  }
  if (status != sevenzip::Status::kOk) {
    *error = path_ + ": configuration archive: " + describe(status, report.firstFailure);
    return false;
  }
  dataIni_ = readWholeFile(*files_, scratchGbk + "\\" + Text(kDataIni));
  // An empty data.ini is treated the same as a missing one.
  if (dataIni_.empty()) {
    *error = path_ + ": the configuration archive has no data.ini";
    return false;
  }

  const IniDocument ini(dataIni_);
  const Text section(keys::kSetupSection);
  installPasswordDigest_ = profileValue(ini, section, keys::kInstallPassword);
  // The packaged payload password is only taken when no install password is set. With an install
  // password, packagedPassword_ stays empty, and extractPayload uses the typed password.
  if (installPasswordDigest_.empty()) packagedPassword_ = profileValue(ini, section, keys::kPayloadPassword);
  // The payload is read from where the installer reads it.
  const PayloadPlan plan = planPayload(profileValue(ini, section, keys::kVolumeCount),
                                       profileValue(ini, section, keys::kVolumeSize));
  // A readVolume of 0 means the installer reads the payload from the setup file itself, so
  // volumes_ stays empty.
  if (plan.readVolume == 0) {
    // The payload section where it lies, its signature's first two bytes read
    // as "7z"; without its markers the setup file itself, in which the reader
    // finds the first archive whose start header holds.
    payloadArchive_ = payloadSection_.found && payloadSection_.size > 0
                          ? files_->addSlice(file, payloadSection_.offset, payloadSection_.size, Bytes("7z"))
                          : file;
    return true;
  }
  const Text product = profileValue(ini, section, keys::kProductName);
  if (product.empty()) {
    *error = path_ + ": the payload is in volumes named after the product, but data.ini names no product";
    return false;
  }
  const fs::path folder = fs::absolute(path_).parent_path();
  // This lists as many volumes as the larger of the count and the read volume, up to 999. A count
  // of 3 with readVolume 5 lists 5. A readVolume of 1200 lists 999, and the check below fails.
  const int32_t listed = std::min(std::max(plan.volumeCount, plan.readVolume), 999);
  for (int32_t i = 1; i <= listed; ++i) {
    VolumeInfo volume;
    volume.path = (folder / gbkToUtf8(volumeFileName(product, i))).string();
    std::error_code ec;
    volume.size = fs::file_size(volume.path, ec);
    // A missing volume is still listed, with exists false and size 0, so payloadSource can name
    // it.
    volume.exists = !ec;
    if (ec) volume.size = 0;
    volumes_.push_back(volume);
  }
  if (plan.readVolume > listed) {
    *error = path_ + ": data.ini names " + std::to_string(plan.readVolume) + " payload volumes; at most 999 are read";
    return false;
  }
  // readVolume is 1-based. It is at least 1 here and at most listed, so the index stays within
  // volumes_.
  const std::string& read = volumes_[static_cast<size_t>(plan.readVolume - 1)].path;
  if (!utf8ToGbk(read, &payloadArchive_, Conversion::kStrict)) {
    *error = read + ": the path has a character that GBK cannot hold";
    return false;
  }
  return true;
}

// Fails when there is no payload path, or when any listed volume is missing, even one other than
// the volume that is read.
bool PackageReader::payloadSource(std::string* error) const {
  if (payloadArchive_.empty()) {
    *error = path_ + ": no payload";
    return false;
  }
  for (const VolumeInfo& volume : volumes_) {
    if (!volume.exists) {
      *error = path_ + ": the payload volume " + volume.path + " is missing";
      return false;
    }
  }
  return true;
}

// An empty password means the packaged one, which may itself be empty.
Text PackageReader::payloadPassword(const Text& given) const { return given.empty() ? packagedPassword_ : given; }

bool PackageReader::listConfig(std::vector<EntryInfo>* entries, std::string* error) {
  if (!hasConfig()) {
    *error = path_ + ": no configuration section";
    return false;
  }
  sevenzip::ByteSource source;
  sevenzip::Archive archive;
  sevenzip::Status status = source.open(*files_, configArchive_);
  if (status == sevenzip::Status::kOk) status = sevenzip::readArchive(source, configPassword_, {}, &archive);
  if (status != sevenzip::Status::kOk) {
    *error = path_ + ": configuration archive: " + describe(status);
    return false;
  }
  for (const sevenzip::FileEntry& f : archive.files) {
    // Anti entries, which mark deletions in 7z, are left out of the listing.
    if (!f.isAnti) entries->push_back({listedName(f.name), f.isDirectory, f.size});
  }
  return true;
}

// The discard folders are cleared first, so folders from an earlier test do not appear to exist
// during this one.
sevenzip::Status PackageReader::testArchive(const Text& archive, const Text& password, Text* firstFailure) {
  sevenzip::ExtractOptions options;
  options.password = password;
  sevenzip::ExtractReport report;
  files_->discardFolders.clear();
  const sevenzip::Status status = sevenzip::extract(*files_, archive, kDiscardRoot, options, &report);
  *firstFailure = report.firstFailure;
  return status;
}

bool PackageReader::testConfig(std::string* error) {
  // A file with no configuration section, such as a plain archive, has nothing to test and passes.
  if (!hasConfig()) return true;
  Text failure;
  const sevenzip::Status status = testArchive(configArchive_, configPassword_, &failure);
  if (status != sevenzip::Status::kOk) {
    *error = path_ + ": configuration archive: " + describe(status, failure);
    return false;
  }
  return true;
}

bool PackageReader::testPayload(const Text& password, std::string* error) {
  if (!payloadSource(error)) return false;
  const Text usedPassword = payloadPassword(password);
  Text failure;
  const sevenzip::Status status = testArchive(payloadArchive_, usedPassword, &failure);
  if (status != sevenzip::Status::kOk) {
    *error = payloadFailure(status, usedPassword, failure);
    return false;
  }
  return true;
}

bool PackageReader::extractConfig(const std::string& dir, std::string* error) {
  if (!hasConfig()) {
    *error = path_ + ": no configuration section (package mode \"" + gbkToUtf8(packageMode_) +
             "\"), so no package to extract";
    return false;
  }
  Text destination;
  if (!utf8ToGbk(dir, &destination, Conversion::kStrict)) {
    *error = dir + ": the path has a character that GBK cannot hold";
    return false;
  }
  sevenzip::ExtractOptions options;
  options.password = configPassword_;
  sevenzip::ExtractReport report;
  const sevenzip::Status status = sevenzip::extract(*files_, configArchive_, destination, options, &report);
  if (status != sevenzip::Status::kOk) {
    *error = path_ + ": configuration archive: " + describe(status, report.firstFailure);
    return false;
  }
  return true;
}

bool PackageReader::listPayload(const Text& password, std::vector<EntryInfo>* entries, std::string* error,
                                bool* needsPassword) {
  // Cleared first, so the caller only sees true when this call met kWrongPassword.
  if (needsPassword) *needsPassword = false;
  if (!payloadSource(error)) return false;
  sevenzip::ByteSource source;
  sevenzip::Archive archive;
  sevenzip::Status status = source.open(*files_, payloadArchive_);
  if (status == sevenzip::Status::kOk) status = sevenzip::readArchive(source, payloadPassword(password), {}, &archive);
  if (status == sevenzip::Status::kWrongPassword && needsPassword) *needsPassword = true;
  if (status != sevenzip::Status::kOk) {
    *error = payloadFailure(status, payloadPassword(password), {});
    return false;
  }
  for (const sevenzip::FileEntry& f : archive.files) {
    if (!f.isAnti) entries->push_back({listedName(f.name), f.isDirectory, f.size});
  }
  return true;
}

bool PackageReader::extractPayload(const Text& password, const std::string& dir, std::string* error) {
  // The install-password check comes before payloadSource and the destination conversion, so a
  // wrong password is refused before anything is written.
  if (!installPasswordDigest_.empty()) {
    if (password.empty()) {
      *error = path_ + ": the payload is protected by an install password; give it with --password";
      return false;
    }
    // md5Hex of the typed password is compared with the stored digest after lower-casing it, so a
    // digest stored in upper case still matches.
    if (md5Hex(password) != asciiLower(installPasswordDigest_)) {
      *error = path_ + ": wrong password (it does not match the package's install password)";
      return false;
    }
  }
  if (!payloadSource(error)) return false;
  Text destination;
  if (!utf8ToGbk(dir, &destination, Conversion::kStrict)) {
    *error = dir + ": the path has a character that GBK cannot hold";
    return false;
  }
  sevenzip::ExtractOptions options;
  options.password = payloadPassword(password);
  sevenzip::ExtractReport report;
  const sevenzip::Status status = sevenzip::extract(*files_, payloadArchive_, destination, options, &report);
  if (status != sevenzip::Status::kOk) {
    *error = payloadFailure(status, options.password, report.firstFailure);
    return false;
  }
  return true;
}

// Messages for setup files carry a "payload:" label. A wrong-password status with an empty
// password becomes a hint to pass --password instead of the reader's message.
std::string PackageReader::payloadFailure(sevenzip::Status status, const Text& password, const Text& entry) const {
  std::string message = path_ + (setupFile_ ? ": payload: " : ": ");
  if (status == sevenzip::Status::kWrongPassword && password.empty()) {
    return message + "encrypted; give its password with --password";
  }
  message += describe(status, entry);
  // Only for a plain archive opened through its ".001" volume and reported as cut short.
  if (status == sevenzip::Status::kTruncated && !setupFile_ && path_.size() > 4 &&
      path_.compare(path_.size() - 4, 4, ".001") == 0) {
    // The reader stops at the first number that is missing: name it.
    const std::string stem = path_.substr(0, path_.size() - 3);
    char number[8];
    for (int next = 2; next < 1000; ++next) {
      std::snprintf(number, sizeof number, "%03d", next);
      if (!fs::exists(stem + number)) break;
    }
    message += "; " + stem + number + " is missing, or the volume before it is cut";
  }
  return message;
}

}  // namespace zul::pack
