/*
 * Builds a setup file from a project folder holding config, payload and optional plugins and
 * registry lists. buildProject checks the layout and the stub, gathers config files with
 * configEntries and the payload tree with payloadEntries, then edits data.ini for the passwords
 * and volume keys. The payload archive is encrypted with the install or payload password and is
 * then either embedded or split into volumes. The config archive uses the password derived from
 * the stub. The setup file is written under a .new name and renamed last, while two Cleanup
 * objects remove the temporaries always and the volumes unless the build succeeds.
 */
#include "project_builder.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "archive_writer.h"
#include "config/ini_file.h"
#include "config/package_config.h"
#include "pe_resources.h"
#include "platform/crypto.h"
#include "platform/fake/native_file_system.h"
#include "platform/text_codec.h"
#include "plugin_list.h"
#include "project_text.h"
#include "registry_list.h"
#include "setup_writer.h"
#include "startup/setup_package.h"

namespace zul::pack {
namespace {

namespace fs = std::filesystem;

// FILETIME counts 100-nanosecond intervals from 1601; this is the Unix epoch in those units.
constexpr uint64_t kUnixEpochAsFiletime = 116444736000000000ull;

// The message tells a missing path apart from one that exists but is not a regular file, such as a
// folder.
bool readFile(const fs::path& path, std::string* data, std::string* error) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    *error = path.string() + (fs::exists(path, ec) ? ": not a file" : ": missing");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  if (in) buffer << in.rdbuf();
  if (!in || in.bad()) {
    *error = path.string() + ": cannot be read";
    return false;
  }
  *data = buffer.str();
  return true;
}

// Modification time as a FILETIME: seconds times 10,000,000 plus nanoseconds divided by 100, or 0
// when stat fails.
uint64_t filetimeOf(const fs::path& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return 0;
  return kUnixEpochAsFiletime + static_cast<uint64_t>(st.st_mtim.tv_sec) * 10000000 + st.st_mtim.tv_nsec / 100;
}

// The payload folder as archive entries, in a stable order.
bool payloadEntries(const fs::path& root, std::vector<ArchiveEntry>* entries, BuildSummary* summary,
                    std::string* error) {
  // Every file and folder below root is listed recursively before any conversion, so a listing
  // error fails the whole step.
  std::vector<fs::path> paths;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    paths.push_back(it->path());
  }
  if (ec) {
    *error = root.string() + ": " + ec.message();
    return false;
  }
  // Sorting the full paths makes the archive order independent of the order the directory is
  // listed in.
  std::sort(paths.begin(), paths.end());
  for (const fs::path& path : paths) {
    ArchiveEntry entry;
    const std::string relative = fs::relative(path, root).generic_string();
    if (!utf8ToGbk(relative, &entry.name, Conversion::kStrict)) {
      *error = path.string() + ": the name has a character that GBK cannot hold";
      return false;
    }
    std::replace(entry.name.begin(), entry.name.end(), '/', '\\');
    // A folder becomes an entry of its own with no host path and adds nothing to the summary's
    // byte and file counts.
    entry.isDirectory = fs::is_directory(path);
    if (!entry.isDirectory) {
      entry.hostPath = path.string();
      summary->payloadBytes += fs::file_size(path, ec);
      ++summary->payloadFiles;
    }
    struct stat st;
    // Only the owner's write bit is consulted.
    if (stat(path.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) entry.attributes |= 0x1;  // read-only
    entry.mtime = filetimeOf(path);
    entries->push_back(std::move(entry));
  }
  return true;
}

// The configuration folder's files: *.ini converted to GBK, the rest as is.
bool configEntries(const fs::path& root, std::vector<ArchiveEntry>* entries, std::string* error) {
  std::error_code ec;
  // Only the folder's top level is read; subfolders and other items that are not regular files are
  // skipped.
  for (const auto& item : fs::directory_iterator(root, ec)) {
    if (!item.is_regular_file()) continue;
    ArchiveEntry entry;
    if (!utf8ToGbk(item.path().filename().string(), &entry.name, Conversion::kStrict)) {
      *error = item.path().string() + ": the name has a character that GBK cannot hold";
      return false;
    }
    std::string data;
    if (!readFile(item.path(), &data, error)) return false;
    // The compiled plug-in descriptors (from an extracted package) hold
    // byte parameters: their bytes are carried as they are.
    const bool text = item.path().extension() == ".ini" && asciiLower(entry.name) != "zuldll_s.ini";
    // The extension test is case-sensitive, so a file ending in .INI keeps its bytes, while
    // ZULDLL_s.ini is matched in GBK without regard to ASCII case.
    if (text && !toPackageText(data, &entry.data, error)) {
      *error = item.path().string() + ": " + *error;
      return false;
    }
    if (!text) entry.data = std::move(data);
    entry.mtime = filetimeOf(item.path());
    entries->push_back(std::move(entry));
  }
  // A listing error is reported only after the entries gathered before it were appended.
  if (ec) *error = root.string() + ": " + ec.message();
  return !ec;
}

// Returns the first entry whose name matches without regard to ASCII case, or null; any later push
// into entries can invalidate the pointer.
ArchiveEntry* findEntry(std::vector<ArchiveEntry>& entries, std::string_view name) {
  for (ArchiveEntry& e : entries) {
    if (asciiLower(e.name) == asciiLower(name)) return &e;
  }
  return nullptr;
}

// Removes the files named in the destructor unless released: the build's
// temporary archives, and its outputs after a failure.
struct Cleanup {
  std::vector<fs::path> paths;
  // Removal errors are ignored, so a path already renamed away or never created does no harm.
  ~Cleanup() {
    std::error_code ec;
    for (const fs::path& p : paths) fs::remove(p, ec);
  }
};

}  // namespace

// On failure *error holds the message, and the temporary archives, the staged setup file and any
// volumes written are removed.
bool buildProject(const BuildOptions& options, BuildSummary* summary, std::string* error) {
  const fs::path project(options.projectDir);
  const fs::path configDir = project / "config", payloadDir = project / "payload";
  if (!fs::is_directory(configDir)) {
    *error = configDir.string() + ": missing (the project needs config/data.ini)";
    return false;
  }
  if (!fs::is_regular_file(configDir / "data.ini")) {
    *error = (configDir / "data.ini").string() + ": missing";
    return false;
  }
  if (!fs::is_directory(payloadDir)) {
    *error = payloadDir.string() + ": missing (the project needs a payload folder)";
    return false;
  }

  // A path ending in '/' is refused as a folder even when no such folder exists yet.
  if (fs::is_directory(options.outPath) || (options.outPath.empty() ? false : options.outPath.back() == '/')) {
    *error = options.outPath + ": a folder; -o names the setup file to write";
    return false;
  }
  // absolute makes a bare file name resolve against the working folder.
  const fs::path outFolder = fs::absolute(options.outPath).parent_path();
  if (!fs::is_directory(outFolder)) {
    *error = options.outPath + ": the folder " + outFolder.string() + " does not exist";
    return false;
  }

  std::string stub;
  if (!readFile(options.stubPath, &stub, error)) return false;
  // A setup file given as the stub would keep its own sections ahead of the
  // new ones, and the installer reads the first.
  if (stub.find(Bytes(kPackageModeOpen) + '\x01') != std::string::npos) {
    *error = options.stubPath + ": already a setup file or an uninstaller; give the bare stub";
    return false;
  }
  Text configPassword;
  // The stub must carry resource KEY 250, and the password derived from it encrypts the
  // configuration archive.
  if (configArchivePasswordOf(stub, &configPassword) != PeStatus::kOk) {
    *error = options.stubPath + ": not a setup stub (no resource KEY 250)";
    return false;
  }

  std::vector<ArchiveEntry> config, payload;
  // The packer, registry list and plug-in entries are appended after the config folder's files.
  if (!configEntries(configDir, &config, error) || !payloadEntries(payloadDir, &payload, summary, error)) return false;
  if (!options.packerPath.empty()) {
    ArchiveEntry packer;
    // The packer is added under a fixed name, whatever its own file is called.
    packer.name = "upx1.exe";
    if (!readFile(options.packerPath, &packer.data, error)) return false;
    config.push_back(std::move(packer));
  }
  if (!addRegistryList(project, &config, error) || !addPlugins(project, &config, error)) return false;
  // data.ini was checked to be a regular file, and configEntries adds every regular file or fails,
  // so this entry is found; nothing is appended to config afterwards, so the pointer stays valid.
  ArchiveEntry* dataIni = findEntry(config, "data.ini");
  IniDocument ini(dataIni->data);
  const Text section(keys::kSetupSection);
  const Text productName = ini.value(section, keys::kProductName).value_or("");
  // The name becomes the registration's key, the volumes' names and the
  // folder the uninstaller works in: it must name nothing but itself.
  if (!isPlainFolderName(productName)) {
    const size_t line = ini.lineOf(section, keys::kProductName);
    *error = (configDir / "data.ini").string() + ":" + (line == 0 ? std::string("") : std::to_string(line) + ":") +
             " the product name (" + gbkToUtf8(keys::kProductName) + ") " +
             (productName.empty() ? "is missing or empty"
                                  : "is not one plain folder name: no \\ / : * ? \" < > | or control character, "
                                    "no dot or blank at its end, no device name such as CON");
    return false;
  }

  Text payloadPassword, installPassword;
  if (!utf8ToGbk(options.payloadPassword, &payloadPassword, Conversion::kStrict) ||
      !utf8ToGbk(options.installPassword, &installPassword, Conversion::kStrict)) {
    *error = "password: a character that GBK cannot hold";
    return false;
  }
  // edited turns false at the first failed setValue, and the short-circuit then skips the rest; it
  // is checked once before data.ini is written back.
  bool edited = true;
  if (!payloadPassword.empty()) {
    edited = edited && ini.setValue(section, keys::kPayloadPassword, payloadPassword);
    // The installer reads the key back through its INI reader, which drops
    // blanks at the ends and a pair of quotes: the archive would not open.
    if (edited && profileValue(ini, section, keys::kPayloadPassword) != payloadPassword) {
      *error = "--password: the installer would read it back differently (blanks at its ends or quotes around it)";
      return false;
    }
  }
  // The install password is stored only as its MD5 hex digest, while the payload password is
  // stored as given.
  if (!installPassword.empty()) edited = edited && ini.setValue(section, keys::kInstallPassword, md5Hex(installPassword));
  // A given install password encrypts the payload instead of the payload password; with neither,
  // the password is empty.
  const Text archivePassword = installPassword.empty() ? payloadPassword : installPassword;
  // Volume keys left from an earlier build (an extracted package, say) would
  // send the installer looking for volumes this build does not write.
  if (options.volumeSize == 0) {
    // Each key is cleared only when it holds a value, so an ini without them stays unedited.
    for (std::string_view key : {keys::kVolumeCount, keys::kVolumeSize}) {
      if (!profileValue(ini, section, key).empty()) edited = edited && ini.setValue(section, key, "");
    }
  }

  // Destroyed in reverse order, outputs first; temporaries are always removed, and outputs only
  // until the list is cleared after the rename.
  Cleanup temporaries, outputs;
  const std::string payloadArchive = options.outPath + ".payload.7z";
  const std::string configArchive = options.outPath + ".config.7z";
  temporaries.paths = {payloadArchive, configArchive};

  ArchiveOptions archiveOptions;
  archiveOptions.password = archivePassword;
  archiveOptions.threads = options.threads;
  archiveOptions.progress = options.progress;
  if (!writeArchive(payload, archiveOptions, payloadArchive, error)) return false;
  std::error_code ec;
  summary->payloadArchiveBytes = fs::file_size(payloadArchive, ec);

  SetupFileParts parts;
  parts.stubPath = options.stubPath;
  parts.payloadPath = payloadArchive;
  if (options.volumeSize > 0) {
    // Ceiling division: 2,500,000 bytes in volumes of 1,000,000 need 3.
    const uint64_t needed = (summary->payloadArchiveBytes + options.volumeSize - 1) / options.volumeSize;
    if (needed > 999) {
      *error = options.outPath + ": the compressed payload (" + std::to_string(summary->payloadArchiveBytes) +
               " bytes) would need " + std::to_string(needed) + " volumes of " + std::to_string(options.volumeSize) +
               " bytes; at most 999 volumes are read";
      return false;
    }
    // An empty archive still gets one volume.
    const int count = static_cast<int>(std::max<uint64_t>(needed, 1));
    summary->volumes = count;
    edited = edited && ini.setValue(section, keys::kVolumeCount, std::to_string(count)) &&
             ini.setValue(section, keys::kVolumeSize, std::to_string(options.volumeSize));
    // With volumes, no payload path is given, so the setup file does not embed the archive.
    parts.payloadPath.clear();
  }
  if (!edited) {
    *error = (configDir / "data.ini").string() + ": could not set the build's keys";
    return false;
  }
  // The edited ini replaces data.ini's bytes before the config archive is written from config.
  dataIni->data = ini.bytes();

  ArchiveOptions configOptions;
  configOptions.password = configPassword;
  if (!writeArchive(config, configOptions, configArchive, error)) return false;
  parts.configPath = configArchive;
  // The setup file is finished under a staging name before any volume
  // replaces an earlier one, and takes its own name only after the last
  // volume is in place: a failure leaves the earlier build whole.
  const std::string staged = options.outPath + ".new";
  // The staged name is a temporary, so a failure removes it; after the rename, its removal finds
  // nothing.
  temporaries.paths.push_back(staged);
  if (!writeSetupFile(parts, staged, nullptr, error)) return false;
  if (options.volumeSize > 0) {
    // Volumes are named after the product name beside the setup file, for example a .001 suffix
    // for the first; the isPlainFolderName check keeps that name inside the folder.
    const fs::path base = fs::absolute(options.outPath).parent_path() / gbkToUtf8(productName);
    int written = 0;
    if (!splitVolumes(payloadArchive, options.volumeSize, base.string(), error, &written)) return false;
    // Every volume written is registered for removal before the count is checked, so a short split
    // is cleaned up too.
    for (int i = 1; i <= written; ++i) {
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, ".%03d", i);
      outputs.paths.push_back(base.string() + suffix);
    }
    if (written != summary->volumes) {
      *error = options.outPath + ": the payload was split into " + std::to_string(written) + " volumes, not " +
               std::to_string(summary->volumes);
      return false;
    }
  }
  // The rename is the last step, so the setup file takes its name only after every volume is in
  // place.
  fs::rename(staged, options.outPath, ec);
  if (ec) {
    *error = options.outPath + ": " + ec.message();
    return false;
  }
  // Clearing outputs keeps the volumes once the setup file has its name.
  outputs.paths.clear();
  summary->setupBytes = fs::file_size(options.outPath, ec);
  return true;
}

}  // namespace zul::pack
