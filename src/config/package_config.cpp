/*
 * Turns the package's data.ini into strings, flags and lists for the setup state. PackageIni
 * answers text, numbered, flag and count queries on one parsed IniDocument, and DataIni reads and
 * parses the file once, so each group reader (switches, shortcuts, finish options, run lists)
 * parses it only once. readPackageKey and readSetupKey instead go through readProfileString on
 * every call. With an empty dataDir both paths read nothing, and every value comes back empty.
 */
#include "config/package_config.h"

#include "config/ini_file.h"

namespace zul {
namespace {

// A count key beyond this is taken as this many entries. Entries past the
// last key in the file are all empty, so a larger count adds only empty
// records, and a count of two thousand million would exhaust memory.
constexpr int32_t kMaxListEntries = 10000;

// The keys of one INI file, read as the profile functions read them.
class PackageIni {
 public:
  // Only a reference is kept, so the IniDocument must outlive this object.
  explicit PackageIni(const IniDocument& doc) : doc_(doc) {}
  Text text(std::string_view section, std::string_view key) const { return profileValue(doc_, section, key); }
  // The index is appended in plain decimal with no padding: key "x" and i = 2 give "x2", so "x02"
  // and "x0" are other keys.
  Text numbered(std::string_view section, std::string_view key, int32_t i) const {
    return text(section, Text(key) + std::to_string(i));
  }
  bool flag(std::string_view section, std::string_view key) const { return isTrue(text(section, key)); }
  // Clamps the parsed count: a negative value gives 0, and "2147483647" gives 10,000.
  int32_t count(std::string_view section) const {
    const int32_t n = toInt(text(section, keys::kCountKey));
    return n < 0 ? 0 : (n > kMaxListEntries ? kMaxListEntries : n);
  }

 private:
  const IniDocument& doc_;
};

// "data.ini" of the data folder, parsed once for a group of reads.
struct DataIni {
  // `doc` is declared before `ini`, so it is built first and `ini` binds to it; because `ini`
  // refers to this object's own `doc`, a DataIni must not be copied or moved.
  DataIni(FileSystem& fs, const SetupState& state) : doc(readDataFile(fs, state, Text(kDataIni))), ini(doc) {}
  IniDocument doc;
  PackageIni ini;
};

// All four vectors get one push for each index, so they stay the same length; a missing key adds
// "" or false.
void readRunList(const PackageIni& ini, std::string_view section, RunList& list) {
  const int32_t count = ini.count(section);
  for (int32_t i = 1; i <= count; ++i) {
    list.external.push_back(ini.numbered(section, keys::kRunExternal, i));
    list.file.push_back(ini.numbered(section, keys::kRunFile, i));
    list.hideWindow.push_back(isTrue(ini.numbered(section, keys::kRunHideWindow, i)));
    list.waitForExit.push_back(isTrue(ini.numbered(section, keys::kRunWaitForExit, i)));
  }
}

}  // namespace

// A byte-exact comparison with no trimming of its own; blanks are already gone when a value comes
// from the INI reader.
bool isTrue(std::string_view value) { return value == kTrue; }

Text readPackageKey(FileSystem& fs, const SetupState& state, std::string_view section, std::string_view key) {
  // Without a data folder the bare name would be looked up in the current
  // folder, whatever lies there.
  if (state.dataDir.empty()) return {};
  // The file name is appended directly, so dataDir must end with a path separator.
  return readProfileString(fs, state.dataDir + Text(kDataIni), Text(section), Text(key));
}

Text readSetupKey(FileSystem& fs, const SetupState& state, const Text& key) {
  return readPackageKey(fs, state, keys::kSetupSection, key);
}

Bytes readDataFile(FileSystem& fs, const SetupState& state, const Text& name) {
  if (state.dataDir.empty()) return {};
  return readWholeFile(fs, state.dataDir + name);
}

// A single DataIni serves all three switches.
PackageSwitches readPackageSwitches(FileSystem& fs, const SetupState& state) {
  const DataIni data(fs, state);
  const PackageIni& ini = data.ini;
  // An empty value, whether missing or blank, becomes "-" plus the key name, so "jp" gives "-jp".
  const auto orDefault = [&](std::string_view key) {
    Text value = ini.text(keys::kSwitchSection, key);
    return value.empty() ? Text("-").append(key) : value;
  };
  return {orDefault(keys::kDirectSwitch), orDefault(keys::kSilentSwitch), orDefault(keys::kHideFinishSwitch)};
}

void readShortcutList(FileSystem& fs, SetupState& state) {
  const DataIni data(fs, state);
  const PackageIni& ini = data.ini;
  const std::string_view section = keys::kShortcutSection;
  const int32_t count = ini.count(section);
  for (int32_t i = 1; i <= count; ++i) {
    ShortcutRecord record;
    record.name = ini.numbered(section, keys::kShortcutName, i);
    record.target = ini.numbered(section, keys::kShortcutTarget, i);
    record.arguments = ini.numbered(section, keys::kShortcutArguments, i);
    record.location = ini.numbered(section, keys::kShortcutLocation, i);
    record.removeAtUninstall = isTrue(ini.numbered(section, keys::kShortcutRemove, i));
    record.icon = ini.numbered(section, keys::kShortcutIcon, i);
    record.description = ini.numbered(section, keys::kShortcutDescription, i);
    state.shortcutList.push_back(std::move(record));
  }
}

void readFinishOptions(FileSystem& fs, SetupState& state) {
  const DataIni data(fs, state);
  const PackageIni& ini = data.ini;
  const bool showMain = ini.flag(keys::kFinishMainSection, keys::kFinishShow);
  const bool showProgram = ini.flag(keys::kFinishProgramSection, keys::kFinishShow);
  const bool showWeb = ini.flag(keys::kFinishWebSection, keys::kFinishShow);
  const Text programPath = ini.text(keys::kFinishProgramSection, keys::kFinishFilePath);
  const Text webAddress = ini.text(keys::kFinishWebSection, keys::kFinishWebAddress);
  const Text programCaption = ini.text(keys::kFinishProgramSection, keys::kFinishCaption);
  const Text webCaption = ini.text(keys::kFinishWebSection, keys::kFinishCaption);

  // Targets inside the install folder begin with the placeholder and a backslash, e.g. main
  // program "app.exe" gives the placeholder followed by "\app.exe".
  const Text inInstallFolder = Text(kInstallFolderVariable) + "\\";
  // The main-program entry needs both a program name and a true show flag, and when added it is
  // always shown; its caption is a fixed prefix followed by " App 1.0" when the name is App and
  // the version 1.0.
  if (!state.mainProgramName.empty() && showMain) {
    state.finishOptions.push_back({Text("\xD4\xCB\xD0\xD0 ").append(state.productName).append(" ").append(state.productVersion),  // 运行
                                   inInstallFolder + state.mainProgramName, true});
  }
  // The program and web entries depend only on a non-empty path or address; their show flag just
  // sets `shown`.
  if (!programPath.empty()) {
    state.finishOptions.push_back({programCaption, inInstallFolder + programPath, showProgram});
  }
  if (!webAddress.empty()) {
    state.finishOptions.push_back({webCaption, webAddress, showWeb});
  }
}

// The temporary PackageIni lives only for this call, while `doc` is still in scope.
RunList readRunList(const IniDocument& doc, std::string_view section) {
  RunList list;
  readRunList(PackageIni(doc), section, list);
  return list;
}

// Both lists come from one parse of data.ini.
void readRunLists(FileSystem& fs, SetupState& state) {
  const DataIni data(fs, state);
  const PackageIni& ini = data.ini;
  readRunList(ini, keys::kRunAfterExtractSection, state.runAfterExtract);
  readRunList(ini, keys::kRunAtUninstallSection, state.runAtUninstall);
}

}  // namespace zul
