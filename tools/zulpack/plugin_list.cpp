/*
 * Turns the project's plugins folder into two configuration-archive entries. addPlugins reads
 * plugins/plugins.ini and converts it to GBK, and parseList builds a PluginList from its [name]
 * sections and an optional [settings] section. Each plug-in's DLL is then read and checked by
 * checkDll to be a PE DLL that exports the named function. It is then described by a descriptor of
 * marker-delimited fields. The descriptors, and the descriptors each followed by their DLL bytes,
 * are joined with kPluginEntrySeparator into ZULDLL_s.ini and ZULDLL.db, and compress optionally
 * wraps the latter.
 */
#include "plugin_list.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include "config/compressed_container.h"
#include "config/variables.h"
#include "platform/pe_image.h"
#include "platform/text_codec.h"
#include "plugins/plugin_arguments.h"
#include "plugins/plugin_list.h"
#include "project_text.h"

namespace zul::pack {
namespace {

namespace fs = std::filesystem;

// Entry names added to the configuration archive; addPlugins refuses a project whose config folder
// already holds either name, compared without regard to ASCII case.
constexpr std::string_view kDescriptorFile = "ZULDLL_s.ini";
constexpr std::string_view kLibraryFile = "ZULDLL.db";
// Marker pairs that bracket the export name, the mode digit and the parameter block inside each
// descriptor, in that order.
constexpr std::string_view kNameStart = "DLLname", kNameEnd = "DLLname_end";
constexpr std::string_view kModeStart = "DLLmd", kModeEnd = "DLLmd_end";
constexpr std::string_view kParamStart = "DLLparam", kParamEnd = "DLLparam_end";
// Prefix of the names given to keys spelled param; the parameter's 1-based position is appended to
// it.
constexpr std::string_view kParamName = "\xB2\xCE\xCA\xFD";  // 参数

// One parameter as stored: its name, the canonical GBK type name, and the value bytes, which are
// decimal text for integers and raw bytes for the other two types.
struct Parameter {
  Text name;
  Text type;
  Bytes value;
};

// One [name] section. The fields ending in Line hold the 1-based line where the key was given and
// double as given-flags, since no line is numbered 0; mode needs modeGiven instead because 0 is a
// valid mode.
struct Plugin {
  Text label;
  size_t line = 0;       // of the section header
  Text file;             // GBK, as written
  size_t fileLine = 0;
  Text exportName;
  size_t exportLine = 0;
  int mode = 0;
  bool modeGiven = false;
  std::vector<Parameter> parameters;
  // The DLL's file bytes, filled in by addPlugins after parsing.
  Bytes dll;
};

struct PluginList {
  // Set by a [settings] section's compress key; ZULDLL.db is compressed unless that key says
  // otherwise.
  bool compress = true;
  std::vector<Plugin> plugins;
};

// Reports problems as "FILE:LINE: reason".
class Problem {
 public:
  // error must outlive the Problem; each call to at overwrites it.
  explicit Problem(std::string file, std::string* error) : file_(std::move(file)), error_(error) {}
  // Always returns false, so a caller can write return problem.at(...) to stop with the message
  // set.
  bool at(size_t line, const std::string& reason) const {
    *error_ = file_ + ":" + std::to_string(line) + ": " + reason;
    return false;
  }

 private:
  std::string file_;
  std::string* error_;
};

// Reads the whole file in binary; false when it cannot be opened or a read fails hard, while an
// empty file gives an empty string and true.
bool readHost(const fs::path& path, std::string* data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  *data = buffer.str();
  return !in.bad();
}

// A GBK text as UTF-8 for a message; the bytes as they are when not GBK.
std::string shown(std::string_view gbk) {
  std::string utf8;
  return gbkToUtf8(gbk, &utf8, Conversion::kStrict) ? utf8 : std::string(gbk);
}

// Drops only spaces and tabs from both ends; the caller removes a carriage return first.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The line without its comment: a line whose first non-blank is ';' or '#',
// or a ';' after a blank outside double quotes. GBK trail bytes are skipped.
std::string_view withoutComment(std::string_view line) {
  const std::string_view t = trim(line);
  // A full-line comment yields an empty view, which parseList then skips like a blank line.
  if (!t.empty() && (t.front() == ';' || t.front() == '#')) return {};
  bool quoted = false;
  // Scans the untrimmed line so the blank test sees the real neighbour: file = a.dll ; main is cut
  // before the ';', while x=a;b keeps its ';' because no blank precedes it.
  for (size_t i = 0; i < line.size(); ++i) {
    const auto b = static_cast<unsigned char>(line[i]);
    // The byte after a lead byte is jumped over so that a trail byte equal to ';' or a quote is
    // not taken for one.
    if (isGbkLeadByte(b)) {
      ++i;
    } else if (b == '"') {
      quoted = !quoted;
    } else if (b == ';' && !quoted && i > 0 && (line[i - 1] == ' ' || line[i - 1] == '\t')) {
      return line.substr(0, i);
    }
  }
  return line;
}

// Offset of the first ASCII `c` that is not a GBK trail byte, or npos.
size_t findGbk(std::string_view s, char c) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == c) return i;
    // The match is tested before the lead-byte test, so it can only land on a lead or single byte,
    // and the increment then jumps over the trail.
    if (isGbkLeadByte(static_cast<unsigned char>(s[i]))) ++i;
  }
  return std::string_view::npos;
}

// Accepts yes, true, 1 and no, false, 0 in any ASCII case; anything else, empty included, gives
// nullopt so the caller can report it.
std::optional<bool> yesNo(std::string_view v) {
  const Text s = asciiLower(v);
  if (s == "yes" || s == "true" || s == "1") return true;
  if (s == "no" || s == "false" || s == "0") return false;
  return std::nullopt;
}

// Writes a normalised decimal of a signed 32-bit value: +007 gives 7 and -2147483648 is kept,
// while 2147483648 fails the range check.
bool parseInteger(std::string_view v, Text* out) {
  size_t i = 0;
  const bool negative = !v.empty() && v[0] == '-';
  if (!v.empty() && (v[0] == '-' || v[0] == '+')) i = 1;
  // Allowing at most ten digits after the sign keeps n inside int64_t during the loop; an empty
  // value or a lone sign fails here.
  if (i == v.size() || v.size() - i > 10) return false;
  int64_t n = 0;
  for (; i < v.size(); ++i) {
    if (v[i] < '0' || v[i] > '9') return false;
    n = n * 10 + (v[i] - '0');
  }
  if (negative) n = -n;
  if (n < INT32_MIN || n > INT32_MAX) return false;
  *out = std::to_string(n);
  return true;
}

// "hex 01 02 ff", "0102ff" or "": byte pairs, blanks only between pairs.
bool parseHex(std::string_view v, Bytes* out) {
  // The prefix is matched without regard to case and need not be followed by a blank, so HEXff
  // gives one byte.
  if (asciiLower(v.substr(0, 3)) == "hex") v = trim(v.substr(3));
  // The output is cleared first; after a failure it may hold the pairs parsed so far.
  out->clear();
  for (size_t i = 0; i < v.size();) {
    if (v[i] == ' ' || v[i] == '\t') {
      ++i;
      continue;
    }
    // A single digit left at the end fails, for example the 2 in 01 2.
    if (i + 1 >= v.size()) return false;
    const int hi = hexDigit(v[i]), lo = hexDigit(v[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return true;
}

// The stored form of a "type:value" text, or an error reason.
bool parseParameter(std::string_view name, std::string_view text, Parameter* out, std::string* reason) {
  // Only the first ':' splits type from value, so a value may itself contain ':'; findGbk keeps a
  // GBK trail byte from matching.
  const size_t colon = findGbk(text, ':');
  if (colon == std::string_view::npos) {
    *reason = "expected type:value (types 整数型, 文本型, 字节集)";
    return false;
  }
  const std::string_view type = trim(text.substr(0, colon));
  std::string_view value = trim(text.substr(colon + 1));
  const Text lowerType = asciiLower(type);
  out->name = Text(name);
  // Each type is accepted by its GBK name or by an ASCII alias matched without case, and is stored
  // under the GBK name.
  if (type == kTypeInteger || lowerType == "int") {
    out->type = Text(kTypeInteger);
    if (!parseInteger(value, &out->value)) {
      *reason = "bad integer '" + shown(value) + "' (decimal, 32-bit)";
      return false;
    }
  } else if (type == kTypeText || lowerType == "text") {
    out->type = Text(kTypeText);
    // One pair of surrounding quotes is removed; a lone quote or an inner quote stays in the
    // value.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.find('\0') != std::string_view::npos) {
      *reason = "a text cannot hold a NUL byte";
      return false;
    }
    out->value = Bytes(value);
  } else if (type == kTypeBytes || lowerType == "bytes") {
    out->type = Text(kTypeBytes);
    if (!parseHex(value, &out->value)) {
      *reason = "bad hex '" + shown(value) + "' (byte pairs such as hex 01 02 ff)";
      return false;
    }
  } else {
    *reason = "unknown type '" + shown(type) + "' (整数型, 文本型 or 字节集)";
    return false;
  }
  return true;
}

// The first of `markers` that `s` holds, or empty: such a value would cut
// its field, line or entry short when the stub reads it back.
std::string_view heldMarker(std::string_view s, std::initializer_list<std::string_view> markers) {
  // Markers are tried in list order, so the one reported is the first one listed, not the first
  // one found in s.
  for (std::string_view m : markers) {
    if (s.find(m) != std::string_view::npos) return m;
  }
  return {};
}

// Names a marker for messages: the four separators get words, and any other marker is printed as
// its own bytes.
std::string markerName(std::string_view m) {
  if (m == kPluginEntrySeparator) return "the entry separator";
  if (m == kParameterLineSeparator) return "the parameter line separator";
  if (m == kParameterFieldSeparator) return "the parameter field separator";
  if (m == kCompanionSeparator) return "the uninstaller's companion separator";
  return "the marker " + std::string(m);
}

// Fills list from plugins.ini line by line and stops at the first problem, reported through
// problem. Every section other than [settings] starts a new Plugin, even when its label repeats;
// [settings] may appear more than once, and the last compress value wins.
bool parseList(std::string_view gbk, const Problem& problem, PluginList* list) {
  bool inSettings = false;
  Plugin* current = nullptr;
  size_t lineNumber = 0;
  // The bound is <= so that a final line without a newline is read; a trailing newline adds one
  // empty line, which is skipped.
  for (size_t start = 0; start <= gbk.size();) {
    ++lineNumber;
    size_t end = gbk.find('\n', start);
    if (end == std::string_view::npos) end = gbk.size();
    std::string_view raw = gbk.substr(start, end - start);
    start = end + 1;
    // A CRLF ending loses its CR here, before the comment and the blanks are stripped.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const std::string_view line = trim(withoutComment(raw));
    if (line.empty()) continue;

    if (line.front() == '[') {
      // Both brackets are required and the label must not be blank, so [ ] fails.
      if (line.back() != ']' || trim(line.substr(1, line.size() - 2)).empty()) {
        return problem.at(lineNumber, "expected [name]");
      }
      const std::string_view label = trim(line.substr(1, line.size() - 2));
      inSettings = asciiLower(label) == "settings";
      current = nullptr;
      if (!inSettings) {
        // The cap is checked before adding, so exactly kMaxPluginEntries sections are allowed.
        if (list->plugins.size() == kMaxPluginEntries) {
          return problem.at(lineNumber, "more than " + std::to_string(kMaxPluginEntries) + " plug-ins");
        }
        // current points into list->plugins and stays valid, because nothing else is appended
        // until the next section header resets it.
        current = &list->plugins.emplace_back();
        current->label = Text(label);
        current->line = lineNumber;
      }
      continue;
    }

    // The first '=' splits, so a value may contain '='; a blank key is refused.
    const size_t eq = findGbk(line, '=');
    if (eq == std::string_view::npos || trim(line.substr(0, eq)).empty()) {
      return problem.at(lineNumber, "expected key = value or [name]");
    }
    const std::string_view key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
    const Text lowerKey = asciiLower(key);
    if (inSettings) {
      if (lowerKey != "compress") return problem.at(lineNumber, "unknown setting '" + shown(key) + "'");
      const auto flag = yesNo(value);
      if (!flag) return problem.at(lineNumber, "compress must be yes or no");
      list->compress = *flag;
      continue;
    }
    // Only keys at the top of the file, before any section, reach this.
    if (!current) return problem.at(lineNumber, "a key before the first [plug-in] section");

    // These three keys may each be given once and must not be empty; any other key is a parameter
    // and may repeat.
    if (lowerKey == "file" || lowerKey == "export" || lowerKey == "mode") {
      const bool given = lowerKey == "file" ? current->fileLine != 0
                         : lowerKey == "export" ? current->exportLine != 0
                                                : current->modeGiven;
      if (given) return problem.at(lineNumber, std::string(key) + " given twice");
      if (value.empty()) return problem.at(lineNumber, std::string(key) + " is empty");
    }
    if (lowerKey == "file") {
      current->file = Text(value);
      current->fileLine = lineNumber;
    } else if (lowerKey == "export") {
      // These markers would end the name field early or open a later field inside it.
      if (const auto m = heldMarker(value, {kNameEnd, kModeStart, kParamStart, kPluginEntrySeparator,
                                            kCompanionSeparator});
          !m.empty()) {
        return problem.at(lineNumber, "the export name holds " + markerName(m));
      }
      current->exportName = Text(value);
      current->exportLine = lineNumber;
    } else if (lowerKey == "mode") {
      const Text mode = asciiLower(value);
      // The mode is stored as 0 for install and 1 for uninstall, and that digit is written into
      // the descriptor.
      if (mode == "install" || mode == "0") {
        current->mode = 0;
      } else if (mode == "uninstall" || mode == "1") {
        current->mode = 1;
      } else {
        return problem.at(lineNumber, "unknown mode '" + shown(value) + "' (install or uninstall)");
      }
      current->modeGiven = true;
    } else {
      // At most kArgumentSlots parameters per plug-in, checked before adding.
      if (current->parameters.size() == kArgumentSlots) {
        return problem.at(lineNumber, "more than " + std::to_string(kArgumentSlots) + " parameters");
      }
      // A key spelled param is named kParamName plus its 1-based position among all of the
      // section's parameters, so a param given second gets the suffix 2; any other key names the
      // parameter itself in its original case.
      const Text name =
          lowerKey == "param" ? Text(kParamName) + std::to_string(current->parameters.size() + 1) : Text(key);
      Parameter parameter;
      std::string reason;
      if (!parseParameter(name, value, &parameter, &reason)) return problem.at(lineNumber, reason);
      // Both the name and the stored value are checked; the type is always one of the three fixed
      // names.
      for (const Bytes& part : {parameter.name, parameter.value}) {
        const auto m = heldMarker(part, {kParamEnd, kPluginEntrySeparator, kParameterLineSeparator,
                                         kParameterFieldSeparator, kCompanionSeparator});
        if (!m.empty()) return problem.at(lineNumber, "the parameter holds " + markerName(m));
      }
      current->parameters.push_back(std::move(parameter));
    }
  }
  return true;
}

// Reads a little-endian 32-bit value at byte at; callers have checked that four bytes are there.
uint32_t le32(std::string_view s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

enum class DllCheck { kOk, kNotPeDll, kNoSuchExport };

// Whether `image` is a PE32 or PE32+ DLL that exports `name`. Every offset
// is checked against the image; a malformed image is not a DLL.
DllCheck checkDll(std::string_view image, std::string_view name) {
  PeImage pe;
  // An image that fails to open and one without the DLL flag are both treated as not a DLL.
  if (pe.open(image) != PeStatus::kOk || !(pe.characteristics() & kPeFileDll)) return DllCheck::kNotPeDll;
  if (pe.magic() != kPeMagic32 && pe.magic() != kPeMagic32Plus) return DllCheck::kNotPeDll;
  // A cut file (an interrupted copy, say) would not load.
  if (pe.fileEnd() > image.size()) return DllCheck::kNotPeDll;
  // The `size` bytes at `rva`, or nullopt.
  auto bytesAt = [&](uint32_t rva, uint64_t size) -> std::optional<std::string_view> {
    // Only a view shorter than size is refused; a longer one is returned whole.
    std::string_view bytes;
    if (pe.bytesAt(rva, &bytes) != PeStatus::kOk || bytes.size() < size) return std::nullopt;
    return bytes;
  };
  PeDirectory exports;
  // A DLL with no export directory cannot export name.
  if (pe.directory(kPeExportDirectory, &exports) != PeStatus::kOk) return DllCheck::kNoSuchExport;
  // 40 bytes is the size of the PE export directory table; its name count is at offset 24 and the
  // RVA of its name-pointer table at 32.
  const auto directory = bytesAt(exports.rva, 40);
  if (!directory) return DllCheck::kNoSuchExport;
  const uint64_t names = le32(*directory, 24);
  // names is 64-bit, so names * 4 cannot wrap before the size check.
  const auto nameTable = bytesAt(le32(*directory, 32), names * 4);
  if (!nameTable) return DllCheck::kNoSuchExport;
  for (uint64_t i = 0; i < names; ++i) {
    // Each name pointer must leave room for name plus its NUL; comparing the NUL too keeps a
    // longer export such as nameEx from matching name, and a pointer that does not resolve is
    // skipped.
    const auto at = bytesAt(le32(*nameTable, i * 4), name.size() + 1);
    if (at && at->substr(0, name.size()) == name && (*at)[name.size()] == '\0') return DllCheck::kOk;
  }
  return DllCheck::kNoSuchExport;
}

// Puts the separator between entries only, none at the end; an empty vector gives an empty result.
Bytes joinEntries(const std::vector<Bytes>& entries) {
  Bytes out;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i) out += kPluginEntrySeparator;
    out += entries[i];
  }
  return out;
}

// The container of `plain`. The uninstaller carries the list inside a block
// split at kCompanionSeparator, so a stream that happens to hold it is made
// again at another level.
bool compress(const Bytes& plain, Bytes* container) {
  // Tries zlib levels 9 down to 1 and keeps the first container free of kCompanionSeparator; false
  // when every level holds it or zlib fails.
  for (int level = Z_BEST_COMPRESSION; level >= 1; --level) {
    // compress2 updates size to the stream's real length, and only that many bytes are appended.
    uLongf size = compressBound(plain.size());
    Bytes stream(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(plain.data()),
                  plain.size(), level) != Z_OK) {
      return false;
    }
    // The header is kContainerMagic followed by the plain size as four little-endian bytes, so 300
    // gives 2C 01 00 00.
    const auto n = static_cast<uint32_t>(plain.size());
    *container = Bytes(kContainerMagic);
    for (int i = 0; i < 4; ++i) container->push_back(static_cast<char>(n >> (8 * i)));
    container->append(stream.data(), size);
    // The whole container, header included, is searched, because the bytes are stored as they
    // stand.
    if (container->find(kCompanionSeparator) == Bytes::npos) return true;
  }
  return false;
}

}  // namespace

// Adds the plug-in entries to config. It succeeds and adds nothing when the project has no plugins
// folder or the list has no sections. On failure *error holds a message and config is unchanged,
// because both entries are appended only at the end.
bool addPlugins(const fs::path& project, std::vector<ArchiveEntry>* config, std::string* error) {
  const fs::path folder = project / "plugins";
  if (!fs::exists(folder)) return true;
  const fs::path listPath = folder / "plugins.ini";
  const Problem problem(listPath.string(), error);
  std::string raw;
  // A plugins folder without plugins.ini is an error.
  if (!readHost(listPath, &raw)) {
    *error = listPath.string() + ": missing (the plug-in folder needs its list)";
    return false;
  }
  Text gbk;
  // toPackageText writes its own reason into error, which is then prefixed with the path.
  if (!toPackageText(raw, &gbk, error)) {
    *error = listPath.string() + ": " + *error;
    return false;
  }
  PluginList list;
  if (!parseList(gbk, problem, &list)) return false;
  // A list that is empty or holds only settings adds no entries.
  if (list.plugins.empty()) return true;

  std::vector<Bytes> descriptors, libraries;
  for (Plugin& plugin : list.plugins) {
    // A missing file or export is reported at the section header, since no key line exists for it.
    if (plugin.fileLine == 0) return problem.at(plugin.line, "[" + shown(plugin.label) + "] has no file");
    if (plugin.exportLine == 0) return problem.at(plugin.line, "[" + shown(plugin.label) + "] has no export");
    std::string hostName;
    // The GBK file name is converted to UTF-8 so that it can be opened on the host, relative to
    // the plugins folder.
    if (!gbkToUtf8(plugin.file, &hostName, Conversion::kStrict)) return problem.at(plugin.fileLine, "the file name is not valid GBK");
    const fs::path dll = folder / hostName;
    if (!fs::is_regular_file(dll) || !readHost(dll, &plugin.dll)) {
      return problem.at(plugin.fileLine, dll.string() + ": missing");
    }
    switch (checkDll(plugin.dll, plugin.exportName)) {
      case DllCheck::kOk:
        break;
      case DllCheck::kNotPeDll:
        return problem.at(plugin.fileLine, dll.string() + ": not a PE DLL");
      case DllCheck::kNoSuchExport:
        return problem.at(plugin.exportLine, dll.string() + " does not export " + shown(plugin.exportName));
    }
    // Checked even when compressing, because the entries are joined with this separator before
    // compress runs.
    if (plugin.dll.find(kPluginEntrySeparator) != Bytes::npos) {
      return problem.at(plugin.fileLine, dll.string() + ": holds the plug-in entry separator and cannot be listed");
    }
    // An uncompressed list stores the DLL bytes unchanged, so they must not hold the companion
    // separator; for a compressed list, compress searches the container instead.
    if (!list.compress && plugin.dll.find(kCompanionSeparator) != Bytes::npos) {
      return problem.at(plugin.fileLine, dll.string() +
                                             ": holds the uninstaller's companion separator; list it compressed");
    }
    Bytes parameters;
    // Each parameter becomes name, type and value joined by the field separator, with the line
    // separator between parameters; no parameters give an empty block.
    for (size_t i = 0; i < plugin.parameters.size(); ++i) {
      const Parameter& p = plugin.parameters[i];
      if (i) parameters += kParameterLineSeparator;
      parameters += p.name + Text(kParameterFieldSeparator) + p.type + Text(kParameterFieldSeparator) + p.value;
    }
    // For export Run in mode 0 with no parameters this gives
    // DLLnameRunDLLname_endDLLmd0DLLmd_endDLLparamDLLparam_end.
    Bytes descriptor = Text(kNameStart) + plugin.exportName + Text(kNameEnd) + Text(kModeStart) +
                       std::to_string(plugin.mode) + Text(kModeEnd) + Text(kParamStart) + parameters +
                       Text(kParamEnd);
    // ZULDLL.db holds each descriptor followed directly by the DLL bytes; that concatenation is
    // built before the descriptor is moved away.
    libraries.push_back(descriptor + plugin.dll);
    descriptors.push_back(std::move(descriptor));
  }

  // Both entry names are checked against every entry already in config, without regard to ASCII
  // case.
  for (std::string_view name : {kDescriptorFile, kLibraryFile}) {
    for (const ArchiveEntry& e : *config) {
      if (asciiLower(e.name) == asciiLower(name)) {
        *error = (project / "config" / std::string(name)).string() + ": conflicts with the plug-ins of " +
                 folder.string() + " (remove it)";
        return false;
      }
    }
  }
  ArchiveEntry descriptorFile, libraryFile;
  descriptorFile.name = Text(kDescriptorFile);
  descriptorFile.data = joinEntries(descriptors);
  libraryFile.name = Text(kLibraryFile);
  libraryFile.data = joinEntries(libraries);
  // Only ZULDLL.db is ever compressed; ZULDLL_s.ini is stored plain.
  if (list.compress) {
    // The stub inflates at most this much, whatever the container states.
    if (libraryFile.data.size() > kContainerOutputLimit) {
      *error = folder.string() + ": the plug-ins exceed " + std::to_string(kContainerOutputLimit) +
               " bytes, too large for a compressed list (compress = no)";
      return false;
    }
    Bytes container;
    if (!compress(libraryFile.data, &container)) {
      *error = folder.string() + ": the list cannot be compressed without the uninstaller's companion separator";
      return false;
    }
    libraryFile.data = std::move(container);
  }
  config->push_back(std::move(descriptorFile));
  config->push_back(std::move(libraryFile));
  return true;
}

}  // namespace zul::pack
