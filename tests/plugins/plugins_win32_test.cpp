// Real plug-in DLLs loaded and called: every parameter type, both calling
// conventions, events with answers and vetoes, one module per DLL content,
// a DLL that cannot be loaded, and the uninstaller's callback.
#include <windows.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "config/compressed_container.h"
#include "platform/test_support/scratch_folder.h"
#include "platform/win32/dll_search_order.h"
#include "platform/win32/wide.h"
#include "plugins/plugin_caller.h"
#include "plugins/plugin_list.h"
#include "plugins/win32/host_callback.h"
#include "plugins/win32/plugin_host_win32.h"

namespace zul {
namespace {

// kSep joins whole plug-in entries, kField joins the fields of one parameter line, and kLine joins
// parameter lines.
const Text kSep(kPluginEntrySeparator);
const Text kField(kParameterFieldSeparator);
const Text kLine(kParameterLineSeparator);

// One parameter line: the field "p", then the type, then the value, joined by kField.
Text param(std::string_view type, std::string_view value) {
  return "p" + kField + Text(type) + kField + Text(value);
}
// Joins the lines with kLine, with nothing before the first or after the last.
Text params(const std::vector<Text>& lines) {
  Text out;
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? kLine : Text()) + lines[i];
  return out;
}
Text ints(std::initializer_list<int> values) {
  std::vector<Text> lines;
  for (int v : values) lines.push_back(param(kTypeInteger, std::to_string(v)));
  return params(lines);
}

// One package entry. mode is passed as text: the tests use "0", "1" and "".
struct Plugin {
  Text exportName;
  Text mode;
  Text parameters;
  Bytes dll;
};

class PluginsWin32Test : public ::testing::Test {
 protected:
  // Reads the four probe DLL builds from the paths given by the ZUL_PROBE_* macros and stops the
  // test if any is empty. It also points ZUL_PLUGIN_LOG at a log file in the scratch folder; the
  // variable is process-wide, so every probe loaded into this process appends its lines there.
  void SetUp() override {
    // EXPECT rather than ASSERT, so the remaining setup still runs if it reports false.
    EXPECT_TRUE(win32::secureDllSearchOrder());
    ASSERT_FALSE((recorder = readWholeFile(fs(), ZUL_PROBE_RECORDER)).empty());
    ASSERT_FALSE((veto = readWholeFile(fs(), ZUL_PROBE_VETO)).empty());
    ASSERT_FALSE((silent = readWholeFile(fs(), ZUL_PROBE_SILENT)).empty());
    ASSERT_FALSE((callback = readWholeFile(fs(), ZUL_PROBE_CALLBACK)).empty());
    log = scratch.path() + "plugins.log";
    SetEnvironmentVariableW(L"ZUL_PLUGIN_LOG", win32::toWide(log).c_str());
  }

  FileSystem& fs() { return scratch.fs(); }

  // Writes the two package files into the scratch folder; `compress` stores
  // the library list as a compressed container.
  void writePackage(const std::vector<Plugin>& plugins, bool compress = false) {
    Text descriptors, libraries;
    for (size_t i = 0; i < plugins.size(); ++i) {
      const Plugin& p = plugins[i];
      // Each entry wraps the export name, mode and parameters in the DLLname, DLLmd and DLLparam
      // markers. The descriptor file gets the entries alone, and the library file gets each entry
      // followed by its DLL bytes.
      const Text entry = "DLLname" + p.exportName + "DLLname_endDLLmd" + p.mode + "DLLmd_endDLLparam" +
                         p.parameters + "DLLparam_end";
      descriptors += (i ? kSep : Text()) + entry;
      libraries += (i ? kSep : Text()) + entry + p.dll;
    }
    // Container layout: four magic bytes, the uncompressed length as a uint32 in host byte order,
    // then a zlib stream at level 9.
    if (compress) {
      uLongf size = compressBound(libraries.size());
      Bytes stored(8 + size, '\0');
      ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(&stored[8]), &size,
                          reinterpret_cast<const Bytef*>(libraries.data()), libraries.size(), 9),
                Z_OK);
      // compress2 replaced size with the actual compressed length, so the worst-case buffer is
      // trimmed to it.
      stored.resize(8 + size);
      const uint32_t n = static_cast<uint32_t>(libraries.size());
      std::memcpy(&stored[0], kContainerMagic.data(), 4);
      std::memcpy(&stored[4], &n, 4);
      libraries = stored;
    }
    ASSERT_TRUE(writeWholeFile(fs(), scratch.path() + "ZULDLL_s.ini", descriptors));
    ASSERT_TRUE(writeWholeFile(fs(), scratch.path() + "ZULDLL.db", libraries));
  }

  // Splits the log on "\n" and drops the empty piece after the final newline.
  std::vector<Text> logLines() {
    std::vector<Text> lines = splitBytes(readWholeFile(fs(), log), "\n");
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }

  // Members are built in declaration order. scratch and host come before caller, so fs() and
  // scratch.path() are usable in caller's initializer.
  ScratchFolder scratch;
  win32::Win32PluginHost host;
  PluginCaller caller{fs(), host, pluginFolder(scratch.path())};
  Bytes recorder, veto, silent, callback;
  Text log;
};

TEST_F(PluginsWin32Test, EveryParameterTypeAndBothConventions) {
  // 7*100 + (-5) = 695; CdeclThree gives 1*10000 + 2*100 + 3 = 10203.
  EXPECT_EQ(caller.callPluginFunction(recorder, "StdTwo", ints({7, -5}), 0), 695);
  EXPECT_EQ(caller.callPluginFunction(recorder, "CdeclThree", ints({1, 2, 3}), 0), 10203);
  EXPECT_EQ(caller.callPluginFunction(recorder, "Fifteen", ints({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), 0),
            15);
  // Missing lines are zeros: Fifteen sees a 0 in slot 3.
  EXPECT_EQ(caller.callPluginFunction(recorder, "Fifteen", ints({1, 2}), 0), -3);

  // TextLength counts bytes with strlen, so the four encoded bytes give 4.
  EXPECT_EQ(caller.callPluginFunction(recorder, "TextLength", param(kTypeText, "\xC4\xE3\xBA\xC3"), 0), 4);  // 你好
  EXPECT_EQ(caller.callPluginFunction(recorder, "TextLength", param(kTypeText, ""), 0), -1);  // passed as 0
  const Text bytes = param(kTypeBytes, Text("\x01\0\x7F", 3));
  // The bytes value keeps its embedded zero, so index 1 reads 0 and index 2 reads 0x7F.
  EXPECT_EQ(caller.callPluginFunction(recorder, "ByteAt", params({bytes, param(kTypeInteger, "2")}), 0), 0x7F);
  EXPECT_EQ(caller.callPluginFunction(recorder, "ByteAt", params({bytes, param(kTypeInteger, "1")}), 0), 0);

  // A kept address still reads after later calls made more copies.
  EXPECT_EQ(caller.callPluginFunction(recorder, "KeepText", param(kTypeText, "kept text"), 0), 0);
  for (int i = 0; i < 50; ++i) (void)caller.callPluginFunction(recorder, "TextLength", param(kTypeText, "x"), 0);
  // 9 is the length of "kept text".
  EXPECT_EQ(caller.callPluginFunction(recorder, "KeptLength", "", 0), 9);

  EXPECT_EQ(caller.callPluginFunction(recorder, "NoSuchExport", "", 0), -1);
  EXPECT_EQ(caller.modules().size(), 1u);  // every call above used one module
}

TEST_F(PluginsWin32Test, LoadTimeCallsAndEventsWithAnswers) {
  // Each pass uses a new caller, so its module list starts empty, and deletes the log so that only
  // this pass's lines are checked.
  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "compressed list" : "plain list");
    PluginCaller run(fs(), host, pluginFolder(scratch.path()));
    DeleteFileW(win32::toWide(log).c_str());
    writePackage({{"Record", "0", ints({1, -5}), recorder},
                  {"Record", "0", ints({2}), veto},
                  {"Record", "1", ints({3}), silent},  // uninstaller only
                  {"Record", "0", ints({4}), silent},
                  {"Record", "", ints({5}), recorder}},  // the same bytes: the same module
                 compressed);
    run.loadPlugins(scratch.path(), RunMode::kInstaller);
    // The entry with mode "1" is skipped in installer mode, and the fifth entry reuses the first
    // one's bytes, leaving the recorder, veto and silent modules.
    ASSERT_EQ(run.modules().size(), 3u);

    // 消息，整数型，2000 CRLF 参数一，整数型，1 CRLF
    const Text starting =
        "\xCF\xFB\xCF\xA2\xA3\xAC\xD5\xFB\xCA\xFD\xD0\xCD\xA3\xAC" "2000\r\n"
        "\xB2\xCE\xCA\xFD\xD2\xBB\xA3\xAC\xD5\xFB\xCA\xFD\xD0\xCD\xA3\xAC" "1\r\n";
    // One answer per module, in load order. The recorder answers 0 and the veto build answers 1 to
    // event 2000 with parameter 1. The silent build writes no keso_msg lines, and its slot is -1.
    EXPECT_EQ(run.NotifyPlugins(starting), (std::vector<int32_t>{0, 1, -1}));
    // ，整数型，1003……，整数型，0
    EXPECT_EQ(run.NotifyPlugins("\xA3\xAC\xD5\xFB\xCA\xFD\xD0\xCD\xA3\xAC" "1003\xA1\xAD\xA1\xAD"
                                "\xA3\xAC\xD5\xFB\xCA\xFD\xD0\xCD\xA3\xAC" "-1"),
              (std::vector<int32_t>{0, 0, -1}));

    // The 13 zeros are slots 3 to 15, which no entry sets.
    const std::string zeros13 = " 0 0 0 0 0 0 0 0 0 0 0 0 0";
    EXPECT_EQ(logLines(), (std::vector<Text>{
                              "recorder record 1 -5" + zeros13,
                              "veto record 2 0" + zeros13,
                              "silent record 4 0" + zeros13,
                              "recorder record 5 0" + zeros13,
                              "recorder keso_msg 2000 1" + zeros13,
                              "veto keso_msg 2000 1" + zeros13,
                              "recorder keso_msg 1003 -1" + zeros13,
                              "veto keso_msg 1003 -1" + zeros13,
                          }));
  }
}

TEST_F(PluginsWin32Test, UninstallerLoadsOnlyItsOwnPlugins) {
  writePackage({{"Record", "0", ints({1}), recorder}, {"Record", "1", ints({2}), silent}});
  caller.loadPlugins(scratch.path(), RunMode::kUninstaller);
  // Only the mode "1" entry loads in uninstaller mode, so the log holds just the silent module's
  // record line.
  EXPECT_EQ(caller.modules().size(), 1u);
  EXPECT_EQ(logLines(), (std::vector<Text>{"silent record 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0"}));
}

TEST_F(PluginsWin32Test, DllThatCannotBeLoadedGivesMinusOne) {
  // Both a non-DLL and a truncated copy of the recorder give -1 and leave no module behind.
  EXPECT_EQ(caller.callPluginFunction("MZ but not a DLL", "Record", "", 0), -1);
  EXPECT_EQ(caller.callPluginFunction(recorder.substr(0, recorder.size() / 2), "Record", "", 0), -1);
  EXPECT_TRUE(caller.modules().empty());
}

TEST_F(PluginsWin32Test, PluginImportsAreNotTakenFromBesideThePlugin) {
  const Text folder = scratch.path() + "planted\\";
  ASSERT_TRUE(fs().createDirectory(folder));
  ASSERT_TRUE(writeWholeFile(fs(), folder + "importer.dll", readWholeFile(fs(), ZUL_PROBE_IMPORTER)));
  ASSERT_TRUE(writeWholeFile(fs(), folder + "zul_planted_dep.dll", readWholeFile(fs(), ZUL_PLANTED_DEP)));

  // The host's load fails (0) when the importer's dependency lies only beside it.
  EXPECT_EQ(host.loadModule(folder + "importer.dll"), 0u);

  // The files themselves are sound: asked to look beside the DLL, the
  // system loads it.
  const HMODULE control = LoadLibraryExW(win32::toWide(folder + "importer.dll").c_str(), nullptr,
                                         LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  EXPECT_NE(control, nullptr);
}

TEST_F(PluginsWin32Test, CallbackFoundThroughTheDiscoveryWindow) {
  const win32::UniqueWindow hostWindow(CreateWindowExW(0, L"Static", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
  ASSERT_TRUE(hostWindow);
  const HWND host = hostWindow.get();
  const win32::UniqueWindow discovery = win32::createDiscoveryWindow(host);
  ASSERT_TRUE(discovery);
  EXPECT_EQ(GetParent(discovery.get()), host);
  // The checks expect a child window that is transparent to input and has zero width and height.
  EXPECT_TRUE(GetWindowLongPtrW(discovery.get(), GWL_EXSTYLE) & WS_EX_TRANSPARENT);
  RECT bounds{};
  GetWindowRect(discovery.get(), &bounds);
  EXPECT_EQ(bounds.right - bounds.left, 0);
  EXPECT_EQ(bounds.bottom - bounds.top, 0);
  // 产品, 版权所有
  win32::setUninstallInfo(host, "\xB2\xFA\xC6\xB7", "1.0", "\xB0\xE6\xC8\xA8\xCB\xF9\xD3\xD0", "C:\\App");
  writePackage({{"UseCallback", "1", param(kTypeText, "data,readme.txt"), callback}});

  caller.loadPlugins(scratch.path(), RunMode::kUninstaller);

  // The probe found the callback from the window title, fetched the record with command 2001 and
  // logged it. "host" shows the record's window handle was set.
  EXPECT_EQ(logLines(), (std::vector<Text>{"callback info host|\xB2\xFA\xC6\xB7|1.0|\xB0\xE6\xC8\xA8\xCB\xF9\xD3\xD0|C:\\App"}));
  // Command 2002 split the probe's text at the comma into the keep list.
  EXPECT_EQ(win32::keepList(), (std::vector<Text>{"data", "readme.txt"}));
}

TEST(HostCallbackTest, KeepListCommands) {
  // 2002 sets the keep list from comma-separated text, 2003 leaves it unchanged, and a null
  // argument clears it. All three return 0.
  EXPECT_EQ(win32::HostCallback(2002, reinterpret_cast<intptr_t>("a,b"), 0), 0);
  EXPECT_EQ(win32::keepList(), (std::vector<Text>{"a", "b"}));
  EXPECT_EQ(win32::HostCallback(2002, reinterpret_cast<intptr_t>("bin"), 0), 0);  // replaces the list
  EXPECT_EQ(win32::keepList(), (std::vector<Text>{"bin"}));
  EXPECT_EQ(win32::HostCallback(2003, reinterpret_cast<intptr_t>("x"), 0), 0);
  EXPECT_EQ(win32::keepList(), (std::vector<Text>{"bin"}));
  EXPECT_EQ(win32::HostCallback(2002, 0, 0), 0);
  EXPECT_TRUE(win32::keepList().empty());

  win32::setUninstallInfo(nullptr, "n", "v", "f", "d");
  // 2001 returns the record's address, which stays valid across later setUninstallInfo calls and
  // shows their values.
  const auto* info = reinterpret_cast<const win32::UninstallInfo*>(win32::HostCallback(2001, 0, 0));
  win32::setUninstallInfo(nullptr, "name", "v", "f", "d");  // the record's address does not move
  EXPECT_STREQ(info->productName, "name");
}

}  // namespace
}  // namespace zul
