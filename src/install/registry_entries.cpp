/*
 * Parses the package's registry list, which is a run of data blocks (name, 0x01, content, name
 * plus the end marker). It then writes each entry as a string, binary or DWORD value, or imports
 * it through regedit as a ".reg" script. Entries marked "off" are gathered into a removal list.
 * That list is stored in a block of the uninstall record by setBlock, which rewrites one named
 * block in a file and checks the result by reading it back.
 */
#include "install/registry_entries.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "config/data_block.h"
#include "config/ini_file.h"
#include "config/package_config.h"
#include "config/uninstall_record.h"
#include "config/variables.h"
#include "install/program_runs.h"
#include "platform/special_folders.h"

namespace zul {

RegistryListStatus parseRegistryEntries(std::string_view list, std::vector<RegistryEntry>* entries) {
  entries->clear();
  // A missing, zero or negative "num" yields an empty list with kOk.
  const int32_t stated = toInt(textUpToNul(findDataBlock(list, "num")));
  if (stated <= 0) return RegistryListStatus::kOk;
  // Entries past kMaxRegistryEntries are dropped, and the status at the end reports kTruncated.
  const size_t count = std::min<size_t>(static_cast<size_t>(stated), kMaxRegistryEntries);

  // One pass finds every opening (name, 0x01) and closing (name, "end") of
  // an entry block, so the list costs the same whatever "num" says; the
  // blocks then read exactly as findDataBlock would read them.
  constexpr std::string_view kTags[] = {"REGpath", "REGtype", "REGdata", "REGoff", "REGname"};
  constexpr size_t kTagCount = std::size(kTags);
  constexpr size_t kMaxDigits = 4;  // kMaxRegistryEntries has four
  // Slot of tag t and entry number n is t*(count+1)+n. Index 0 of each tag is never used because
  // numbers start at 1. With count 3, "REGdata2" is slot 2*4+2 = 10.
  std::vector<size_t> firstOpening(kTagCount * (count + 1), std::string_view::npos);  // content start
  std::vector<std::vector<size_t>> closings(kTagCount * (count + 1));                   // closing starts, ascending

  // The block (tag, number) whose name ends right before `at`; false when
  // none does.
  const auto nameBefore = [&](size_t at, size_t* slot, size_t* nameStart) {
    // Walks back over at most four digits. No digits, five or more digits and a leading zero are
    // rejected, so "REGpath01" never aliases "REGpath1".
    size_t digits = at;
    while (digits > 0 && at - digits <= kMaxDigits && list[digits - 1] >= '0' && list[digits - 1] <= '9') --digits;
    if (digits == at || at - digits > kMaxDigits || list[digits] == '0') return false;
    const size_t number = static_cast<size_t>(toInt(list.substr(digits, at - digits)));
    // Numbers above the capped count have no slot and are ignored.
    if (number > count) return false;
    for (size_t t = 0; t < kTagCount; ++t) {
      if (digits >= kTags[t].size() && list.substr(digits - kTags[t].size(), kTags[t].size()) == kTags[t]) {
        *slot = t * (count + 1) + number;
        *nameStart = digits - kTags[t].size();
        return true;
      }
    }
    return false;
  };
  for (size_t at = 0; at < list.size(); ++at) {
    size_t slot = 0, nameStart = 0;
    if (list[at] == '\x01') {
      // Only the first opening of a block counts; later openings with the same name are skipped.
      if (nameBefore(at, &slot, &nameStart) && firstOpening[slot] == std::string_view::npos) firstOpening[slot] = at + 1;
    } else if (list.substr(at, kBlockEndMarker.size()) == kBlockEndMarker) {
      // Closings are stored at the start of their name in scan order, so each list is ascending
      // and can be binary-searched.
      if (nameBefore(at, &slot, &nameStart)) closings[slot].push_back(nameStart);
    }
  }
  const auto content = [&](size_t tag, size_t number) {
    const size_t slot = tag * (count + 1) + number;
    const size_t start = firstOpening[slot];
    if (start == std::string_view::npos) return Bytes();
    // The content ends at the first closing at or after its start. A block with no such closing
    // reads as empty.
    const auto close = std::lower_bound(closings[slot].begin(), closings[slot].end(), start);
    return close == closings[slot].end() ? Bytes() : Bytes(list.substr(start, *close - start));
  };

  entries->reserve(count);
  for (size_t i = 1; i <= count; ++i) {
    RegistryEntry entry;
    // Text fields are cut at the first NUL, while data keeps its raw bytes for binary values and
    // scripts.
    entry.path = textUpToNul(content(0, i));
    entry.type = textUpToNul(content(1, i));
    entry.data = content(2, i);
    entry.off = textUpToNul(content(3, i));
    entry.name = textUpToNul(content(4, i));
    entries->push_back(std::move(entry));
  }
  return static_cast<size_t>(stated) > kMaxRegistryEntries ? RegistryListStatus::kTruncated : RegistryListStatus::kOk;
}

bool setBlockBytes(std::string_view store, std::string_view name, std::string_view value, Bytes* out) {
  // An empty value is stored as kEmptyBlockValue. A value that contains the closing pattern cannot
  // be stored and returns false.
  if (value.empty()) value = kEmptyBlockValue;
  const Bytes opening = Bytes(name) + '\x01';
  const Bytes closing = Bytes(name) + Bytes(kBlockEndMarker);
  if (name.empty() || value.find(closing) != std::string_view::npos) return false;

  Bytes result;
  const size_t open = store.find(opening);
  // A block not yet present is appended at the end; otherwise only the content of its first
  // occurrence is replaced.
  if (open == std::string_view::npos) {
    result.reserve(store.size() + opening.size() + value.size() + closing.size());
    result.append(store).append(opening).append(value).append(closing);
  } else {
    const size_t contentStart = open + opening.size();
    const size_t close = store.find(closing, contentStart);
    result.append(store.substr(0, contentStart)).append(value);
    if (close == std::string_view::npos) {
      // An unterminated block: closing it here keeps the bytes after it.
      result.append(closing).append(store.substr(contentStart));
    } else {
      result.append(store.substr(close));
    }
  }
  // A value that ends with a prefix of the closing pattern could still make
  // the closing appear early.
  if (findDataBlock(result, name) != value) return false;
  *out = std::move(result);
  return true;
}

bool setBlock(FileSystem& fs, const Text& path, const Text& name, std::string_view content) {
  Bytes updated;
  if (!setBlockBytes(readWholeFile(fs, path), name, content, &updated)) return false;
  return replaceFile(fs, path, updated);
}

// The path's first part names the root and the rest is the key. The name is appended, and the last
// separator splits key from value name. "HKEY_CURRENT_USER\\Soft\\" with "X" gives key "Soft" and
// value "X"; an empty name gives the key's default value.
bool writeValue(Registry& registry, const Text& path, const Text& name, std::string_view data, RegistryValueKind kind) {
  RegistryRoot root;
  const size_t firstSeparator = path.find('\\');
  if (!registryRootOf(path, &root) || firstSeparator == Text::npos) return false;

  const Text keyPath = path.substr(firstSeparator + 1);
  Text full;
  if (!keyPath.empty() && lastSeparatorGbk(keyPath) == keyPath.size() - 1) {
    full = keyPath + name;
  } else {
    full = keyPath + "\\" + name;
  }
  const size_t split = lastSeparatorGbk(full);
  const Text key = full.substr(0, split);
  const Text value = full.substr(split + 1);

  switch (kind) {
    case RegistryValueKind::kText:
      // String values stop at the first NUL in the data.
      return registry.setValue(root, key, value, RegistryValueType::kString, data.substr(0, data.find('\0')));
    case RegistryValueKind::kBinary:
      return registry.setValue(root, key, value, RegistryValueType::kBinary, data);
    case RegistryValueKind::kNumber: {
      Bytes number(4, '\0');
      // A number takes the first four data bytes, padded with zeros when shorter.
      data.copy(number.data(), std::min<size_t>(4, data.size()));
      return registry.setValue(root, key, value, RegistryValueType::kDword, number);
    }
  }
  return false;
}

bool importScript(ProcessRunner& runner, const Text& windowsFolder, const Text& file) {
  const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  // Requires a drive-letter folder such as "C:\\Windows". Otherwise no process is started.
  if (windowsFolder.size() < 3 || !isLetter(windowsFolder[0]) || windowsFolder.compare(1, 2, ":\\") != 0) return false;
  // Quoted: an unquoted path with a space would be tried cut at the space.
  const Text editor = "\"" + withTrailingSlash(windowsFolder) + "regedit.exe\"";
  // "/s" imports without prompts, and the call waits until regedit exits.
  return runner.createProcess(editor + " /s \"" + file + "\"", WindowState::kNormal, ProcessWait::kUntilExit);
}

void writeRegistryEntries(Platform& platform, ProcessRunner& runner, const SetupState& state, const Text& installDir) {
  // The install path variable is replaced in the raw list, so paths, names and data all see the
  // install folder.
  const Bytes list = replaceAll(state.registryEntries, kInstallPathVariable, installDir);
  if (list.empty()) return;
  std::vector<RegistryEntry> entries;
  (void)parseRegistryEntries(list, &entries);  // a cut list still writes its first entries

  Text windowsFolder;  // asked for at the first script only
  Text removals;
  for (size_t i = 0; i < entries.size(); ++i) {
    const RegistryEntry& entry = entries[i];
    if (entry.type == "file") {
      // One script file per entry: an editor still reading one script never
      // sees it replaced by the next.
      const Text script = platform.fs.tempFolder() + "ZUL" + std::to_string(i + 1) + ".reg";
      // The shared Windows folder is looked up once, at the first script entry, and reused for
      // later ones.
      if (windowsFolder.empty()) windowsFolder = makeSpecialFolders()->sharedWindowsFolder();
      if (writeWholeFile(platform.fs, script, entry.data)) importScript(runner, windowsFolder, script);
    } else if (entry.type == "REG_SZ") {
      writeValue(platform.registry, entry.path, entry.name, entry.data, RegistryValueKind::kText);
    } else if (entry.type == "REG_BINARY") {
      writeValue(platform.registry, entry.path, entry.name, entry.data, RegistryValueKind::kBinary);
    } else if (entry.type == "REG_DWORD") {
      // DWORD data is decimal text stored as four little-endian bytes: "258" is 0x102 and gives 02
      // 01 00 00.
      const uint32_t number = static_cast<uint32_t>(toInt(textUpToNul(entry.data)));
      Bytes little(4, '\0');
      for (int b = 0; b < 4; ++b) little[b] = static_cast<char>(number >> (8 * b));
      writeValue(platform.registry, entry.path, entry.name, little, RegistryValueKind::kNumber);
    }
    // The removal line is added for any entry marked off, even one whose type wrote nothing.
    if (isTrue(entry.off)) removals += entry.path + "\\" + entry.name + "\r\n";
  }

  // The removal block is written even when empty, which stores kEmptyBlockValue.
  if (state.makeUninstaller == 1) {
    setBlock(platform.fs, installDir + "\\" + Text(uninstall_record::kFileName),
             Text(uninstall_record::kRegistryRemovalBlock), removals);
  }
}

}  // namespace zul
