// A window with the toolkit's lists, scroll bars, text boxes and menus in
// their states: what the controls' tests under Wine drive with xdotool and
// photograph, and what a developer opens to look at them.
//
//   controls_gallery.exe [--state FILE]
//
// With --state, the window writes what the tests read back (texts,
// selections, check states, scroll offsets, where things are, the open
// menu's entries as assistive technology reads them) to FILE, UTF-8
// key=value lines, ten times a second.
#include <windows.h>

#include <oleacc.h>
#include <shellapi.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/win32/wide.h"
#include "toolkit/host.h"
#include "toolkit/label.h"
#include "toolkit/list_view.h"
#include "toolkit/control_services.h"
#include "toolkit/popup_menu.h"
#include "toolkit/scroll_bar.h"
#include "toolkit/text_box.h"
#include "toolkit/win32/accessible.h"
#include "toolkit/win32/host_window.h"
#include "toolkit/win32/popup_menu_window.h"
#include "toolkit/win32/toolkit_start.h"
#include "toolkit/win32/top_window.h"

namespace {

using namespace zul::toolkit;
using zul::Text;

// Sources are UTF-8; the toolkit takes GBK.
Text gbk(const char* utf8) {
  // With length -1, n counts the terminating null, so "ab" gives n = 3 and a string of 2
  // characters; the converted null lands in the string's own terminator. If the conversion fails,
  // n is 0 and the string is empty.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n - 1 : 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), n);
  return zul::win32::fromWide(wide);
}

std::string utf8(const Text& text) {
  const std::wstring wide = zul::win32::toWide(text);
  // An explicit length means no terminator is counted, so n is exactly the number of UTF-8 bytes.
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// Formats left,top,width,height, e.g. {20, 58, 335, 24} becomes "20,58,335,24", the form every
// .rect, .area and .item value in the state file takes.
std::string rect(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.width) + "," +
         std::to_string(r.height);
}

// Comma-joins the numbers, e.g. {1, 0, 1} becomes "1,0,1"; an empty list gives an empty value.
std::string numbers(const std::vector<int>& list) {
  std::string out;
  for (int n : list) {
    if (!out.empty()) out += ',';
    out += std::to_string(n);
  }
  return out;
}

// Pointers to the controls that build() creates and writeState() reports.
struct Gallery {
  HWND window = nullptr;
  Host* host = nullptr;
  TextBox* path = nullptr;
  TextBox* paste = nullptr;
  TextBox* password = nullptr;
  TextBox* integer = nullptr;
  TextBox* decimal = nullptr;
  TextBox* readOnly = nullptr;
  TextBox* licence = nullptr;
  TextBox* wrapped = nullptr;
  ListView* components = nullptr;
  ListView* log = nullptr;
  ListView* grid = nullptr;
  ListView* several = nullptr;
  ScrollBar* barFull = nullptr;
  ScrollBar* barFaded = nullptr;
  std::vector<std::string> events;  // handler calls, in order
  // When this is empty, writeState writes nothing.
  std::wstring stateFile;
};

// Global so that the control handlers, which capture nothing, and the timer callback can reach it.
Gallery gallery;

// Sixty two-language clauses make the licence box far taller than its 137 pixels, so both scroll
// bars have work to do.
Text licenceText() {
  Text text = gbk("最终用户许可协议\r\n\r\n");
  for (int i = 1; i <= 60; ++i) {
    text += gbk("第") + std::to_string(i) + gbk("条：本软件按“原样”提供，不附带任何明示或暗示的担保。") +
            " Clause " + std::to_string(i) + ": the software is provided as is.\r\n";
  }
  return text + gbk("（完）");
}

// One image per colour. Each is premultiplied and fills everything except a 2-pixel border, so
// size 24 gives a 20 by 20 square.
ImageList squares(int size, std::initializer_list<uint32_t> colours) {
  ImageList list;
  list.size = {size, size};
  for (uint32_t c : colours) {
    Bitmap b(size, size);
    for (int y = 2; y < size - 2; ++y) {
      for (int x = 2; x < size - 2; ++x) b.data()[y * size + x] = premultiply(c);
    }
    list.images.push_back(std::move(b));
  }
  return list;
}

// A menu with a submenu, a checked, a disabled and a hidden entry, shown by
// a right click on the grid's items.
PopupMenu& demoMenu() {
  // A function-local static, built on the first right click and reused afterwards; the submenu is
  // shared through a shared_ptr held by the "more" entry.
  static PopupMenu menu = [] {
    const auto entry = [](const char* text, MenuEntryKind kind, MenuEntryState state, const char* event) {
      MenuEntry e;
      e.text = gbk(text);
      e.kind = kind;
      e.state = state;
      e.delivery = MenuDelivery::kHandler;
      const std::string name = event;
      // The event name is copied into the handler, so the recorded event reads "menu open", "menu
      // file2" and so on.
      e.handler = [name] { gallery.events.push_back("menu " + name); };
      return e;
    };
    auto recent = std::make_shared<PopupMenu>();
    recent->add(entry("文件一(&1)", MenuEntryKind::kCommand, MenuEntryState::kNormal, "file1"));
    recent->add(entry("文件二(&2)", MenuEntryKind::kCommand, MenuEntryState::kChecked, "file2"));
    recent->add(entry("已禁用的文件", MenuEntryKind::kCommand, MenuEntryState::kDisabled, "disabled"));
    PopupMenu m;
    m.add(entry("打开(&O)", MenuEntryKind::kCommand, MenuEntryState::kNormal, "open"));
    m.add(entry("", MenuEntryKind::kSeparator, MenuEntryState::kNormal, ""));
    MenuEntry more = entry("最近使用(&R)", MenuEntryKind::kSubmenu, MenuEntryState::kNormal, "");
    more.submenu = recent;
    m.add(std::move(more));
    m.add(entry("隐藏的项", MenuEntryKind::kCommand, MenuEntryState::kHidden, "hidden"));
    m.add(entry("属性(&P)", MenuEntryKind::kCommand, MenuEntryState::kNormal, "properties"));
    return m;
  }();
  return menu;
}

void build(Host& host) {
  LabelOptions caption;
  caption.textColour = kDefaultTextColour;
  // Every caption is 18 pixels high and uses the shared caption options.
  const auto label = [&](int x, int y, int w, const char* text) {
    host.create<Label>(nullptr, Rect{x, y, w, 18}, gbk(text), caption);
  };

  label(20, 38, 335, "单行文本框（路径、粘贴、密码、整数、小数、只读）");
  gallery.path = &host.create<TextBox>(nullptr, Rect{20, 58, 335, 24}, gbk("C:\\Program Files\\禾弋软件"));
  gallery.paste = &host.create<TextBox>(nullptr, Rect{20, 88, 335, 24}, Text());
  // The same options object is reused, so only the mode differs between the password, integer,
  // decimal and read-only boxes.
  TextBoxOptions o;
  o.mode = TextMode::kPassword;
  gallery.password = &host.create<TextBox>(nullptr, Rect{20, 118, 160, 24}, "secret", o);
  o.mode = TextMode::kInteger;
  gallery.integer = &host.create<TextBox>(nullptr, Rect{190, 118, 80, 24}, "42", o);
  o.mode = TextMode::kDecimal;
  gallery.decimal = &host.create<TextBox>(nullptr, Rect{280, 118, 75, 24}, "3.14", o);
  o.mode = TextMode::kReadOnly;
  gallery.readOnly = &host.create<TextBox>(nullptr, Rect{20, 148, 335, 24}, gbk("只读：可以选择和复制，不能修改"), o);

  label(20, 178, 463, "多行只读文本框（许可协议，两个滚动条）");
  TextBoxOptions multi;
  multi.lines = LineMode::kMulti;
  multi.mode = TextMode::kReadOnly;
  gallery.licence = &host.create<TextBox>(nullptr, Rect{20, 198, 463, 137}, licenceText(), multi);
  // Reusing multi makes the wrapped box editable, with only a vertical bar, while keeping it
  // multi-line.
  multi.mode = TextMode::kNormal;
  multi.scrollBars = kTextVerticalBar;
  gallery.wrapped = &host.create<TextBox>(
      nullptr, Rect{20, 342, 463, 50},
      gbk("只有竖直滚动条的多行文本框按宽度自动换行：这一段文字比文本框宽得多，所以会折成几行显示。"), multi);

  label(500, 38, 240, "带复选框的组件列表");
  ListViewOptions checks;
  checks.checkBoxes = true;
  checks.headerHidden = false;
  gallery.components = &host.create<ListView>(nullptr, Rect{500, 58, 240, 110}, checks);
  gallery.components->setItemImages(ImageList{{16, 16}, {}});
  gallery.components->insertColumn(0, gbk("文件名"), 210);
  const char* names[] = {"基本组件", "桌面快捷方式", "开始菜单组件", "快速启动栏"};
  // Indent 0 for the first item and 1 for the rest. setChecked takes 1-based numbers, so i + 1
  // names the item just added, and i != 2 ticks items 1, 2 and 4 and leaves 3 unticked.
  for (int i = 0; i < 4; ++i) {
    NewItem item;
    item.indent = i == 0 ? 0 : 1;
    gallery.components->insertItem(0, gbk(names[i]), item);
    gallery.components->setChecked(i + 1, i != 2);
  }
  gallery.components->select(2);
  gallery.components->setCheckChangeHandler([](Control*, ListView&, int item, int value) {
    gallery.events.push_back("check " + std::to_string(item) + " " + std::to_string(value));
  });

  label(500, 174, 240, "网格视图与多选列表");
  ListViewOptions gridOptions;
  gridOptions.view = ListViewType::kGrid;
  gallery.grid = &host.create<ListView>(nullptr, Rect{500, 194, 240, 96}, gridOptions);
  gallery.grid->setItemImages(squares(24, {0xFF3A7BD5u, 0xFFE0562Bu, 0xFF2EAD5Bu, 0xFFB048C8u}));
  for (int i = 0; i < 6; ++i) {
    NewItem item;
    // i % 4 cycles through the four squares, so items 5 and 6 reuse the first two images.
    item.image = i % 4;
    gallery.grid->insertItem(0, gbk("图标") + std::to_string(i + 1), item);
  }
  gallery.grid->select(3);
  // Opens the shared menu through the port's services. onOpen records "opened menu" when the menu
  // opens at the cursor and "opened submenu" otherwise.
  gallery.grid->setItemRightClickHandler([](Control*, ListView& list, int, int) {
    MenuPlacement placement;
    placement.onOpen = [](Host&, bool atCursor) { gallery.events.push_back(atCursor ? "opened menu" : "opened submenu"); };
    list.host().port().services().showMenu(demoMenu(), placement);
  });

  ListViewOptions listOptions;
  listOptions.view = ListViewType::kList;
  listOptions.selection = SelectionMode::kMultiple;
  listOptions.gridLines = kGridRowLines;
  gallery.several = &host.create<ListView>(nullptr, Rect{500, 296, 240, 96}, listOptions);
  for (int i = 1; i <= 8; ++i) gallery.several->insertItem(0, gbk("多选项目 ") + std::to_string(i));

  label(20, 398, 453, "安装日志（五千项，最新一项选中并滚入视野）");
  gallery.log = &host.create<ListView>(nullptr, Rect{20, 418, 453, 132});
  gallery.log->insertColumn(0, "0", 430);
  // Every item is selected and scrolled into view as it is added, so item 5000 ends up selected
  // and visible.
  for (int i = 1; i <= 5000; ++i) {
    const int item = gallery.log->insertItem(0, gbk("解压：C:\\Program Files\\禾弋软件\\data\\file") + std::to_string(i) + ".dat");
    gallery.log->select(item);
    gallery.log->scrollIntoView(item);
  }

  label(500, 398, 240, "滚动条：完整样式与悬停淡入");
  ScrollBarOptions full;
  // Only hover fading differs from the faded bar, which keeps its default.
  full.hoverFade = HoverFade::kOff;
  full.position = 30;
  gallery.barFull = &host.create<ScrollBar>(nullptr, Rect{500, 424, 240, 10}, full);
  ScrollBarOptions faded;
  faded.position = 60;
  gallery.barFaded = &host.create<ScrollBar>(nullptr, Rect{500, 444, 240, 10}, faded);
  ScrollBarOptions vertical = full;
  vertical.orientation = ScrollOrientation::kVertical;
  vertical.maximum = 0;
  // Not kept in gallery, so writeState reports nothing for it.
  host.create<ScrollBar>(nullptr, Rect{750, 58, 10, 110}, vertical);
  for (ScrollBar* bar : {gallery.barFull, gallery.barFaded}) {
    // One handler serves both bars and tells them apart by address.
    bar->setChangeHandler([](Control*, ScrollBar& b, int position) {
      gallery.events.push_back(std::string(&b == gallery.barFull ? "full " : "faded ") + std::to_string(position));
    });
  }
}

// EnumThreadWindows callback: it collects visible windows of the toolkit's menu class, and
// returning TRUE keeps the enumeration going.
BOOL CALLBACK collectMenus(HWND w, LPARAM out) {
  wchar_t name[64] = {};
  GetClassNameW(w, name, 64);
  if (IsWindowVisible(w) && wcscmp(name, zul::toolkit::win32::kMenuWindowClass) == 0) {
    reinterpret_cast<std::vector<HWND>*>(out)->push_back(w);
  }
  return TRUE;
}

// The open menu windows of this thread: the chain's root ("Ex_DirectUI_Host"
// names itself) and the submenu open from it, null when not open.
std::pair<HWND, HWND> openMenus() {
  std::vector<HWND> all;
  EnumThreadWindows(GetCurrentThreadId(), collectMenus, reinterpret_cast<LPARAM>(&all));
  std::pair<HWND, HWND> found{nullptr, nullptr};
  // The root menu carries a property holding its own handle, so any other menu window counts as
  // the submenu; with several, the last one enumerated wins.
  for (HWND w : all) (GetPropW(w, L"Ex_DirectUI_Host") == w ? found.first : found.second) = w;
  return found;
}



// The entries of a menu window as its IAccessible tells them: name, then
// ":off" for an unavailable one.
std::string menuEntries(HWND menu) {
  // "-" marks a menu window that gave no accessible object.
  IAccessible* object = zul::toolkit::win32::createClientAccessible(menu);
  if (!object) return "-";
  std::string out;
  long count = 0;
  object->get_accChildCount(&count);
  // Children are numbered from 1 and passed as VT_I4 child ids.
  for (long i = 1; i <= count; ++i) {
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = i;
    BSTR name = nullptr;
    object->get_accName(child, &name);
    VARIANT state;
    VariantInit(&state);
    object->get_accState(child, &state);
    if (!out.empty()) out += '|';
    out += utf8(name ? zul::win32::fromWide(name) : Text());
    // The state is read as lVal, which assumes get_accState filled in a VT_I4.
    if (state.lVal & STATE_SYSTEM_UNAVAILABLE) out += ":off";
    SysFreeString(name);
  }
  object->Release();
  return out;
}

void writeState() {
  // Skips writing when no --state was given or the window has been destroyed.
  if (gallery.stateFile.empty() || !IsWindow(gallery.window)) return;
  Host& host = *gallery.host;
  POINT origin{0, 0};
  // The client origin in screen coordinates, so the tests can turn the window-relative rectangles
  // below into screen positions for xdotool.
  ClientToScreen(gallery.window, &origin);
  std::string s = "window=" + std::to_string(origin.x) + "," + std::to_string(origin.y) + "\n";
  const std::map<const Control*, const char*> names = {
      {gallery.path, "path"},     {gallery.paste, "paste"},   {gallery.password, "password"},
      {gallery.integer, "integer"}, {gallery.decimal, "decimal"}, {gallery.readOnly, "readonly"},
      {gallery.licence, "licence"}, {gallery.wrapped, "wrapped"}, {gallery.components, "components"},
      {gallery.log, "log"},       {gallery.grid, "grid"},     {gallery.several, "several"}};
  const auto found = names.find(host.focused());
  // Left empty when focus is on none of the named controls, such as a scroll bar.
  s += std::string("focused=") + (found == names.end() ? "" : found->second) + "\n";
  for (TextBox* box : {gallery.path, gallery.paste, gallery.password, gallery.integer, gallery.decimal, gallery.readOnly,
                       gallery.licence, gallery.wrapped}) {
    const std::string name = names.at(box);
    std::string text = utf8(box->text());
    // Line breaks become spaces so each value stays on one key=value line.
    for (char& c : text) {
      if (c == '\r' || c == '\n') c = ' ';
    }
    // The licence box reports only its UTF-8 byte length instead of its text.
    s += name + ".text=" + (box == gallery.licence ? std::to_string(text.size()) : text) + "\n";
    s += name + ".selection=" + utf8(box->selectedText()) + "\n";
    s += name + ".area=" + rect(box->textArea().translated(box->windowRect().origin())) + "\n";
    s += name + ".offset=" + std::to_string(box->editor().verticalOffset()) + "\n";
  }
  for (ListView* list : {gallery.components, gallery.log, gallery.grid, gallery.several}) {
    const std::string name = names.at(list);
    std::vector<int> checked;
    // At most the first 8 items are listed, so the 5000-item log gives 8 values.
    for (int i = 1; i <= list->itemCount() && i <= 8; ++i) checked.push_back(list->checked(i) ? 1 : 0);
    s += name + ".checked=" + numbers(checked) + "\n";
    s += name + ".selection=" + numbers(list->selection()) + "\n";
    s += name + ".count=" + std::to_string(list->itemCount()) + "\n";
    const ListLayout::Range visible = list->layout().visible();
    s += name + ".visible=" + std::to_string(visible.first) + "," + std::to_string(visible.last) + "\n";
    s += name + ".offset=" + std::to_string(list->layout().verticalOffset()) + "\n";
    const Point origin = list->windowRect().origin();
    // Writes up to nine visible items, first to first + 8. Item rectangles are relative to the
    // layout's items area, so both the list's origin and that area's offset are added.
    for (int i = visible.first; i <= visible.last && i <= visible.first + 8; ++i) {
      const Rect items = list->layout().items();
      s += name + ".item." + std::to_string(i) + "=" +
           rect(list->layout().itemRect(i).translated(origin.x + items.left, origin.y + items.top)) + "\n";
      if (!list->checkBoxRect(i).empty()) {
        s += name + ".checkbox." + std::to_string(i) + "=" + rect(list->checkBoxRect(i).translated(origin)) + "\n";
      }
    }
    // A bar's rectangle and thumb are written only while the bar is shown.
    if (ScrollBar* bar = list->verticalBar(); bar && bar->visible()) {
      const Rect r = bar->windowRect();
      s += name + ".bar=" + rect(r) + "\n";
      s += name + ".thumb=" + rect(bar->model().thumb().translated(r.origin())) + "\n";
    }
  }
  for (ScrollBar* bar : {gallery.barFull, gallery.barFaded}) {
    const std::string name = bar == gallery.barFull ? "barfull" : "barfaded";
    s += name + ".position=" + std::to_string(bar->position()) + "\n";
    s += name + ".rect=" + rect(bar->windowRect()) + "\n";
  }
  std::string events;
  for (const std::string& e : gallery.events) {
    if (!events.empty()) events += '|';
    events += e;
  }
  s += "events=" + events + "\n";
  const auto [menu, submenu] = openMenus();
  // When no menu is open, both keys stay present with empty values.
  for (const auto& [window, name] : {std::pair{menu, "menu"}, std::pair{submenu, "submenu"}}) {
    RECT r{};
    if (window) GetWindowRect(window, &r);
    s += std::string(name) + ".rect=" + (window ? rect({r.left, r.top, r.right - r.left, r.bottom - r.top}) : "") + "\n";
    s += std::string(name) + ".entries=" + (window ? menuEntries(window) : "") + "\n";
  }
  // Writing to FILE.new and then moving it over FILE means a reader never sees a half-written
  // state.
  const std::wstring temporary = gallery.stateFile + L".new";
  FILE* f = _wfopen(temporary.c_str(), L"wb");
  if (!f) return;
  fwrite(s.data(), 1, s.size(), f);
  fclose(f);
  MoveFileExW(temporary.c_str(), gallery.stateFile.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// Fires every 100 ms, which gives the ten writes a second described above.
void CALLBACK stateTimer(HWND, UINT, UINT_PTR, DWORD) { writeState(); }

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  // i + 1 < argc guarantees --state has a value after it; if the flag appears more than once, the
  // last one wins.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::wstring(argv[i]) == L"--state") gallery.stateFile = argv[i + 1];
  }
  LocalFree(argv);

  std::unique_ptr<zul::toolkit::win32::Toolkit> toolkit = zul::toolkit::win32::ToolkitStart(instance);
  // Exit code 2 means the toolkit failed to start and 3 means the host could not be attached; 1 is
  // not used here.
  if (!toolkit) return 2;
  zul::toolkit::win32::TopWindowOptions top;
  top.title = "zul controls gallery";
  top.width = 770;
  top.height = 560;
  gallery.window = zul::toolkit::win32::CreateTopWindow(instance, top);
  zul::toolkit::win32::AttachOptions attach;
  attach.backgroundColour = 0xF4EFEA;  // a light, warm grey
  attach.styleBits = kCaptionIcon | kCaptionTitle | kCaptionClose | kCaptionMinimise;
  attach.themeColour = fromWindowsColour(0xD5893A);  // blue
  zul::toolkit::win32::HostWindow* hw = zul::toolkit::win32::AttachHost(*toolkit, gallery.window, attach);
  if (!hw) return 3;
  gallery.host = &hw->host();
  build(*gallery.host);
  // With no window, the timer's messages arrive on the thread queue, and DispatchMessageW in the
  // loop below calls stateTimer.
  SetTimer(nullptr, 0, 100, stateTimer);

  MSG msg;
  // Ends once the window is destroyed, or when GetMessageW returns 0 on quit or -1 on error.
  while (IsWindow(gallery.window) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
