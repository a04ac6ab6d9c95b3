// The event descriptions the wizard hands to the plug-ins: lines of three
// fields (name, type, value) separated by the full-width comma "，", the
// type always "整数型", the value in plain decimal. Lines end with CR LF or
// are separated by "……"; the plug-in caller reads both as line breaks.
#pragma once

#include <vector>

#include "base/text.h"

namespace zul {

// Moves between pages.
enum class PageDirection : int { kBack = -1, kNext = 1 };
// The user's answer to the exit question.
enum class ExitAnswer : int { kStay = 0, kExit = 1 };
// What happened to the main window, as event 1004 numbers it.
enum class WindowChange : int { kRestored = 1, kMinimised = 2 };

// 1001, after page `page` was built and shown: "，整数型，1001" CRLF
// "，整数型，" page CRLF.
Text pageShownEvent(int page);
// 1002, before a move: "消息，整数型，1002" CRLF "参数一，整数型，" page CRLF
// "参数二，整数型，" direction CRLF.
Text pageMoveEvent(int page, PageDirection direction);
// 1003, after the exit question: "，整数型，1003……，整数型，" answer.
Text exitAnswerEvent(ExitAnswer answer);
// 1004, on a minimise or restore request: "，整数型，1004……，整数型，" change.
Text windowChangeEvent(WindowChange change);

// Whether any plug-in answered 1, which stops the step that asked.
bool vetoed(const std::vector<int>& answers);

}  // namespace zul
