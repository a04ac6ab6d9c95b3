// The process's DLL search order, set once at the start of the program.
#pragma once

#include <windows.h>

namespace zul::win32 {

// LOAD_LIBRARY_SEARCH_SYSTEM32; spelled out because older headers lack it.
inline constexpr DWORD kLoadFromSystem32 = 0x00000800;

// Restricts the process's DLL search order to the system folder, so that no
// DLL planted in the temporary, download or current folder is picked up by
// a later load (plug-ins' dependencies, delay-loaded system DLLs). Call it
// first thing in WinMain. Where the system lacks SetDefaultDllDirectories
// (Windows 7 without its update), the current folder is still removed from
// the search. Returns true when the system-folder-only order is in force.
bool secureDllSearchOrder();

// Whether secureDllSearchOrder has put the system-folder-only order in force.
bool dllSearchIsSystemFolderOnly();

}  // namespace zul::win32
