// The shell's folder dialog, as the location page's "浏览目录" opens it.
#pragma once

#include "base/text.h"

namespace zul {

// Shell.Application's BrowseForFolder with no owner window, `title`, no
// options and no root; the chosen folder's path (Self.Path), or empty when
// the dialog was cancelled or could not be shown.
Text browseForFolder(const Text& title);

}  // namespace zul
