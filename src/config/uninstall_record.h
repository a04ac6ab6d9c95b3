// Names in the uninstall record "uninst.ini" and the uninstall registration,
// and the flag texts and list separator of the package's and the record's
// values: the installer and zulpack write them, start-up and the uninstaller
// read them.
#pragma once

#include <string_view>

namespace zul::uninstall_record {

inline constexpr std::string_view kFileName = "uninst.ini";
inline constexpr std::string_view kUninstallerName = "uninst.exe";

inline constexpr std::string_view kSection = "\xC8\xED\xBC\xFE\xD0\xB6\xD4\xD8\xC5\xE4\xD6\xC3";  // 软件卸载配置
inline constexpr std::string_view kProductName = "\xC8\xED\xBC\xFE\xC3\xFB\xB3\xC6";             // 软件名称
inline constexpr std::string_view kProductVersion = "\xC8\xED\xBC\xFE\xB0\xE6\xB1\xBE";          // 软件版本
inline constexpr std::string_view kMainProgram = "\xD6\xF7\xB3\xCC\xD0\xF2\xC3\xFB";              // 主程序名
inline constexpr std::string_view kInstallFolder = "\xD0\xB6\xD4\xD8\xC2\xB7\xBE\xB6";          // 卸载路径
inline constexpr std::string_view kShortcutCount = "\xBF\xEC\xBD\xDD\xB7\xBD\xCA\xBD\xB8\xF6\xCA\xFD";  // 快捷方式个数
inline constexpr std::string_view kShortcutPrefix = "\xBF\xEC\xBD\xDD\xB7\xBD\xCA\xBD";          // 快捷方式 + i
// Block with the installed files, one full path per line; same name as the
// key above, told apart by its form.
inline constexpr std::string_view kFileListBlock = "\xD0\xB6\xD4\xD8\xC2\xB7\xBE\xB6";  // 卸载路径

// Block with the registry values to remove.
inline constexpr std::string_view kRegistryRemovalBlock = "\xD0\xB6\xD4\xD8\xD7\xA2\xB2\xE1\xB1\xED";  // 卸载注册表

// HKEY_LOCAL_MACHINE key of the registration, followed by the product name.
inline constexpr std::string_view kRegistrationKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
inline constexpr std::string_view kSmallImageValue = "\xBD\xE7\xC3\xE6\xD0\xA1\xCD\xBC\xC6\xAC";  // 界面小图片
inline constexpr std::string_view kLargeImageValue = "\xBD\xE7\xC3\xE6\xB4\xF3\xCD\xBC\xC6\xAC";  // 界面大图片
// The SHA-256 of the finished "uninst.ini" in lower-case hexadecimal: the
// registration lies under HKEY_LOCAL_MACHINE, which only administrators can
// write, while the install folder may be open to every user.
inline constexpr std::string_view kRecordDigestValue = "UninstallRecordSha256";

}  // namespace zul::uninstall_record

namespace zul {

// Flag values.
inline constexpr std::string_view kTrue = "\xD5\xE6";   // 真
inline constexpr std::string_view kFalse = "\xBC\xD9";  // 假
// Separates the items of a list inside one value.
inline constexpr std::string_view kListSeparator = "\xA3\xAC";  // ，

}  // namespace zul
