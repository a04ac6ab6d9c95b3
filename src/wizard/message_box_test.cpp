// The message box's model: button sets, geometry, and its buttons on a host.
#include "wizard/message_box.h"

#include <gtest/gtest.h>

#include "toolkit/button.h"
#include "toolkit/fake/fake_port.h"
#include "toolkit/host.h"
#include "toolkit/label.h"

namespace zul {
namespace {

using toolkit::Rect;
using toolkit::Size;
using R = MessageBoxResult;

// Compares only the results of each set, then spot-checks the two captions that carry mnemonics,
// in the positions messageBoxButtons gives them.
TEST(MessageBox, ButtonSetsRightmostFirst) {
  const struct {
    int32_t set;
    std::vector<R> results;
  } cases[] = {
      {0, {R::kOk}},
      {1, {R::kCancel, R::kOk}},
      {2, {R::kIgnore, R::kRetry, R::kAbort}},
      {3, {R::kCancel, R::kNo, R::kYes}},
      {4, {R::kNo, R::kYes}},
      {5, {R::kCancel, R::kRetry}},
      {6, {}},
      {-1, {}},
  };
  for (const auto& c : cases) {
    std::vector<R> got;
    for (const MessageBoxButton& b : messageBoxButtons(c.set)) got.push_back(b.result);
    EXPECT_EQ(got, c.results) << c.set;
  }
  EXPECT_EQ(messageBoxButtons(4)[1].caption, "\xCA\xC7(&Y)");  // 是(&Y)
  EXPECT_EQ(messageBoxButtons(3)[1].caption, "\xB7\xF1(&N)");  // 否(&N)
}

// The cases walk messageBoxGeometry's branches. A 15-high text moves the area down 4; 400 wide
// widens the box to 520 and the area to 410; 80 high raises the box to 180 and the area to 85;
// exactly 30 is not under the limit, so it stays at 43.
TEST(MessageBox, GeometryGrowsForTheTextAndDropsShortTexts) {
  const struct {
    const char* what;
    Size text;
    bool icon;
    Size box;
    Rect area;
  } cases[] = {
      {"short, with icon", {100, 15}, true, {320, 150}, {85, 47, 200, 50}},
      {"short, no icon: starts at 30", {100, 15}, false, {320, 150}, {30, 47, 260, 50}},
      {"long single line widens", {400, 15}, true, {520, 150}, {85, 47, 410, 50}},
      {"tall text heightens, not dropped", {150, 80}, true, {320, 180}, {85, 43, 200, 85}},
      {"exactly 30 high: not dropped", {150, 30}, false, {320, 150}, {30, 43, 260, 50}},
  };
  for (const auto& c : cases) {
    const MessageBoxGeometry g = messageBoxGeometry(c.text, c.icon);
    EXPECT_EQ(g.box, c.box) << c.what;
    EXPECT_EQ(g.textArea, c.area) << c.what;
  }
  // The second case adds the area's origin: 100 + (400 − 320) / 2 = 140 and 50 + (300 − 150) / 2 =
  // 125.
  EXPECT_EQ(centredIn({0, 0, 1024, 768}, {520, 150}), (toolkit::Point{252, 309}));
  EXPECT_EQ(centredIn({100, 50, 400, 300}, {320, 150}), (toolkit::Point{140, 125}));
}

struct BoxFixture {
  // The fake port is 520 × 150, the box messageBoxGeometry gives for a 400 × 15 text with an icon,
  // so the button positions match a real box. Button 1 is the default and buttons are 24 high.
  explicit BoxFixture(int32_t set, Size box = {520, 150}) : port(box), host(port, nullptr, toolkit::HostLook{}) {
    host.attached();
    geometry = messageBoxGeometry({400, 15}, true);
    contents = buildMessageBox(host, geometry, "text", set, {}, 1, 24, &result, [this] { ++closes; });
  }
  // Sends a press and then a release at 5, 5 inside the control's window rect, so the host sees a
  // whole click on that control.
  void click(const toolkit::Control& c) {
    const Rect r = c.windowRect();
    host.mouseMessage(513, 1, {r.left + 5, r.top + 5});
    host.mouseMessage(514, 0, {r.left + 5, r.top + 5});
  }
  toolkit::FakePort port;
  toolkit::Host host;
  MessageBoxGeometry geometry;
  MessageBoxContents contents;
  MessageBoxResult result = R::kCancel;
  int closes = 0;
};

// Set 3 gives three buttons. After the port is resized and the host told, the size callback places
// them 10 pixels from the new right edge.
TEST(MessageBox, ButtonsSit75PixelsApartAtTheRightEdgeAndFollowResizes) {
  BoxFixture f(3);
  ASSERT_EQ(f.contents.buttons.size(), 3u);
  EXPECT_EQ(f.contents.buttons[0]->rect(), (Rect{520 - 75 - 8, 115, 70, 24}));
  EXPECT_EQ(f.contents.buttons[1]->left(), f.contents.buttons[0]->left() - 75);
  EXPECT_EQ(f.contents.buttons[2]->left(), f.contents.buttons[0]->left() - 150);
  EXPECT_EQ(f.contents.text->rect(), f.geometry.textArea);
  EXPECT_EQ(f.host.focused(), f.contents.buttons[0]) << "the default button";
  f.port.resize({600, 200});
  f.host.resized();
  EXPECT_EQ(f.contents.buttons[0]->rect(), (Rect{600 - 75 - 10, 165, 70, 24}));
  EXPECT_EQ(f.contents.buttons[2]->left(), 600 - 225 - 10);
}

// Set 4 is no and then yes, so index 1 is the yes button, and mnemonics match in either letter
// case. A click on the label leaves the fixture's initial kCancel and calls close no times.
TEST(MessageBox, AClickOrAMnemonicStoresTheButtonsResultAndCloses) {
  BoxFixture clicked(4);
  clicked.click(*clicked.contents.buttons[1]);  // 是(&Y)
  EXPECT_EQ(clicked.result, R::kYes);
  EXPECT_EQ(clicked.closes, 1);

  BoxFixture typed(4);
  EXPECT_TRUE(typed.host.mnemonic("y"));
  EXPECT_EQ(typed.result, R::kYes);
  BoxFixture no(4);
  EXPECT_TRUE(no.host.mnemonic("N"));
  EXPECT_EQ(no.result, R::kNo);

  BoxFixture label(4);
  label.click(*label.contents.text);
  EXPECT_EQ(label.closes, 0) << "only the buttons end the box";
  EXPECT_EQ(label.result, R::kCancel);
}

}  // namespace
}  // namespace zul
