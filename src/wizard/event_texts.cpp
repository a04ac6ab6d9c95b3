/*
 * Builds the plug-in event texts from one helper that joins a name, the integer type and a decimal
 * value into a field, then chains CR LF or the break text between fields. vetoed scans the
 * plug-ins' answers for a 1.
 */
#include "wizard/event_texts.h"

#include <algorithm>
#include <string>

#include "wizard/wizard_texts.h"

namespace zul {
namespace {

// One line: name, "，整数型，", value.
Text field(std::string_view name, int value) {
  return Text(name)
      .append(texts::kEventComma)
      .append(texts::kEventInteger)
      .append(texts::kEventComma)
      .append(std::to_string(value));
}

constexpr std::string_view kCrLf = "\r\n";

}  // namespace

// Both fields have an empty name, so each line starts with the comma; page 2 gives the 1001 field,
// CR LF, the field holding 2, CR LF.
Text pageShownEvent(int page) { return field("", 1001).append(kCrLf).append(field("", page)).append(kCrLf); }

Text pageMoveEvent(int page, PageDirection direction) {
  return field(texts::kEventMessage, 1002)
      .append(kCrLf)
      .append(field(texts::kEventFirst, page))
      .append(kCrLf)
      .append(field(texts::kEventSecond, static_cast<int>(direction)))
      .append(kCrLf);
}

Text exitAnswerEvent(ExitAnswer answer) {
  return field("", 1003).append(texts::kEventBreak).append(field("", static_cast<int>(answer)));
}

Text windowChangeEvent(WindowChange change) {
  return field("", 1004).append(texts::kEventBreak).append(field("", static_cast<int>(change)));
}

// An empty answer list never vetoes, and any value other than 1 is ignored.
bool vetoed(const std::vector<int>& answers) { return std::find(answers.begin(), answers.end(), 1) != answers.end(); }

}  // namespace zul
