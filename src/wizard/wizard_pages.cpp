/*
 * Builds the setup wizard's pages and the uninstall page from toolkit controls on the host, and
 * switches between them by showing and hiding groups of controls. Each control is created on the
 * first build of its page, recorded in a group through member, and reused on later visits. build
 * sends a page number to one page builder, which picks the groups to show with showOnly, refreshes
 * texts from state_ and then puts the navigation buttons last. The header band is shared by every
 * page from the licence on and by the uninstall page, and the installing page's bar and log list
 * are reused for the uninstall progress. The uninstall methods dereference the buttons and header
 * controls, so createButtons and the builders must have run first.
 */
#include "wizard/wizard_pages.h"

#include <algorithm>

#include "toolkit/button.h"
#include "toolkit/check_box.h"
#include "toolkit/frame.h"
#include "toolkit/host.h"
#include "toolkit/image.h"
#include "toolkit/label.h"
#include "toolkit/list_view.h"
#include "toolkit/picture.h"
#include "toolkit/progress_bar.h"
#include "toolkit/text_box.h"
#include "wizard/wizard_texts.h"

namespace zul {
namespace {

using toolkit::Rect;

// Opacities handed to setOpacity for the side picture, header picture, component list and log
// list; as uint8_t they lie in 0 to 255.
constexpr uint8_t kSidePictureOpacity = 180;
constexpr uint8_t kHeaderPictureOpacity = 200;
constexpr uint8_t kComponentListOpacity = 180;
constexpr uint8_t kLogListOpacity = 250;
// How many kFooterDash texts footerText appends after the notice.
constexpr int kFooterDashes = 50;
// The luminance (0.299 R + 0.587 G + 0.114 B) above which the bar's colour
// is darkened to this: a light picture's average would vanish in the
// bar's white well.
constexpr double kBrightestBar = 150;
// The list's item images set the indent of items 2 to 4.
constexpr toolkit::Size kComponentImages{16, 16};

// An empty notice gives the dashes alone; used for the company name when the band is built and for
// the uninstall page's notice.
Text footerText(const Text& notice) {
  Text text = notice;
  for (int i = 0; i < kFooterDashes; ++i) text += texts::kFooterDash;
  return text;
}

// Word wrapping with every other label option left at its default, for texts that may run over
// several lines.
toolkit::LabelOptions wrapped() {
  toolkit::LabelOptions o;
  o.wrapping = toolkit::Wrapping::kWords;
  return o;
}

// Long texts stay on one line unless kWords is passed, as the welcome title does.
toolkit::LabelOptions withFont(toolkit::Font font, toolkit::Wrapping wrapping = toolkit::Wrapping::kSingleLine) {
  toolkit::LabelOptions o;
  o.font = std::move(font);
  o.wrapping = wrapping;
  return o;
}

}  // namespace

// Example: an average of (240, 240, 240) has luminance 240, above 150, so each channel becomes 240
// × 150 / 240 = 150; a darker (100, 120, 80) has luminance 109.46 and is returned unchanged. Alpha
// is the average's own in both cases.
toolkit::Colour progressColour(const toolkit::Image& picture) {
  const toolkit::Colour average = toolkit::fromWindowsColour(toolkit::AverageColour(picture));
  const double luminance = 0.299 * average.red() + 0.587 * average.green() + 0.114 * average.blue();
  if (luminance <= kBrightestBar) return average;
  // One factor for all three channels keeps their ratios and brings the luminance down to about
  // 150; the factor is below 1, so the truncated result fits in uint8_t.
  auto scaled = [&](uint8_t channel) { return static_cast<uint8_t>(channel * kBrightestBar / luminance); };
  return toolkit::Colour::fromArgb(average.alpha(), scaled(average.red()), scaled(average.green()),
                                   scaled(average.blue()));
}

// Only stores the references; no control exists until createButtons and build run.
WizardPages::WizardPages(toolkit::Host& host, const SetupState& state) : host_(host), state_(state) {}

WizardPages::~WizardPages() = default;

// The group's list holds only the pointer, so a control destroyed through host_.destroy must also
// be erased from its group, as showInstallingImage does, or a later showOnly would reach it.
template <typename T>
T* WizardPages::member(Group group, T* control) {
  groups_[group].push_back(control);
  return control;
}

void WizardPages::createButtons(std::function<void()> onBack, std::function<void()> onNext,
                                std::function<void()> onCancel) {
  // The event arguments are ignored; the handler is moved into the bound lambda.
  auto bindClick = [](toolkit::Button& button, std::function<void()> handler) {
    button.bind(toolkit::EventCode::kClick, [handler = std::move(handler)](const toolkit::EventArgs&) { handler(); });
  };
  toolkit::ButtonOptions hidden;
  hidden.base.visible = false;
  // Back joins the header group, so showOnly hides it on the welcome page and shows it with the
  // header band; Next and Cancel are in no group and stay visible on every page.
  back_ = member(kHeaderGroup,
                 &host_.create<toolkit::Button>(nullptr, Rect{245, 340, 80, 22}, Text(texts::kBackCaption), hidden));
  next_ = &host_.create<toolkit::Button>(nullptr, Rect{332, 340, 80, 22}, Text(texts::kNextCaption));
  cancel_ = &host_.create<toolkit::Button>(nullptr, Rect{419, 340, 80, 22}, Text(texts::kCancelCaption));
  bindClick(*back_, std::move(onBack));
  bindClick(*next_, std::move(onNext));
  bindClick(*cancel_, std::move(onCancel));
}

// A number outside 0 to 5 returns before buttonsLast and the focus change, leaving the window as
// it was.
void WizardPages::build(int page) {
  switch (page) {
    case 0: buildWelcome(); break;
    case 1: buildLicence(); break;
    case 2: buildComponents(); break;
    case 3: buildLocation(); break;
    case 4: buildInstalling(); break;
    case 5: buildFinish(); break;
    default: return;
  }
  // Runs after the builder so the controls created on this visit come before the buttons.
  buttonsLast();
  // Enter presses Next, the page's default, wherever nothing else wants the
  // keys (the licence text takes them for [PgDn]).
  if (page != 1 && !next_->disabled()) host_.setFocus(next_);
}

void WizardPages::buttonsLast() {
  for (toolkit::Button* b : {back_, next_, cancel_}) {
    // The null check lets this run before createButtons has made the buttons.
    if (b) b->toFront();
  }
}

void WizardPages::setGroupVisible(Group group, bool visible) {
  for (toolkit::Control* c : groups_[group]) c->setVisible(visible);
}

// Every group is set explicitly, shown or hidden, so no group keeps the visibility the previous
// page gave it.
void WizardPages::showOnly(std::initializer_list<Group> shown) {
  for (int g = 0; g < kGroups; ++g) {
    bool show = false;
    for (Group s : shown) show = show || s == g;
    setGroupVisible(static_cast<Group>(g), show);
  }
}

// Dereferences the band's labels, so buildHeaderBand must run first; each caller does so.
void WizardPages::setHeaderTexts(const Text& title, const Text& subtitle, const Text& text) {
  headerTitle_->setText(title);
  headerSubtitle_->setText(subtitle);
  headerText_->setText(text);
}

void WizardPages::buildHeaderBand() {
  // The band is created once; later callers only reuse it.
  if (headerTitle_) return;
  headerTitle_ = member(kHeaderGroup, &host_.create<toolkit::Label>(nullptr, Rect{20, 40, 200, 23}, "",
                                                                    withFont(toolkit::Font{"", 13})));
  headerSubtitle_ = member(kHeaderGroup, &host_.create<toolkit::Label>(nullptr, Rect{22, 57, 400, 24}, ""));
  headerPicture_ = member(kHeaderGroup, &host_.create<toolkit::Picture>(nullptr, Rect{375, 36, 134, 53},
                                                                        state_.smallInterfaceImage));
  headerPicture_->setOpacity(kHeaderPictureOpacity);
  headerText_ = member(kHeaderGroup, &host_.create<toolkit::Label>(nullptr, Rect{36, 101, 472, 50}, "", wrapped()));
  headerText_->toBack();
  toolkit::LabelOptions footer = withFont(toolkit::Font{"Arial", 12});
  footer.textColour = toolkit::fromWindowsColour(0x808080);
  // Shows the company name until showUninstallPage replaces the notice.
  footerLabel_ = member(kHeaderGroup, &host_.create<toolkit::Label>(nullptr, Rect{17, 315, 480, 19},
                                                                    footerText(state_.companyName), footer));
  headerFrame_ = member(kHeaderGroup, &host_.create<toolkit::Frame>(nullptr, Rect{12, 35, 500, 56}, ""));
}

void WizardPages::buildWelcome() {
  // Hides all groups but the welcome one before anything is created, so a return from a later page
  // hides the header band and its controls.
  showOnly({kWelcomeGroup});
  if (!sidePicture_) {
    sidePicture_ = member(kWelcomeGroup,
                          &host_.create<toolkit::Picture>(nullptr, Rect{15, 35, 164, 288}, state_.interfaceImage));
  }
  sidePicture_->setOpacity(kSidePictureOpacity);
  next_->setCaption(Text(texts::kNextCaption));
  if (!welcomeFrame_) {
    welcomeFrame_ = member(kWelcomeGroup, &host_.create<toolkit::Frame>(nullptr, Rect{180, 35, 336, 288}, ""));
    titleLabel_ = member(kWelcomeGroup, &host_.create<toolkit::Label>(
                                            nullptr, Rect{196, 40, 310, 50}, "",
                                            withFont(toolkit::Font{"\xBA\xDA\xCC\xE5", 19}, toolkit::Wrapping::kWords)));  // 黑体
    bodyLabel_ = member(kWelcomeGroup, &host_.create<toolkit::Label>(nullptr, Rect{196, 100, 298, 165}, "", wrapped()));
  }
  const Text& name = state_.productName;
  const Text& version = state_.productVersion;
  // The title puts a space between name and version; the body below joins them directly.
  titleLabel_->setText(Text(texts::kWelcomeTitleStart) + name + " " + version + Text(texts::kWelcomeTitleEnd));
  bodyLabel_->setText(Text(texts::kWelcomeBodyStart) + name + version + Text(texts::kWelcomeBodyEnd));
  // Builds the band ahead of time for the later pages; it did not exist when showOnly ran, so its
  // new controls are hidden here explicitly.
  buildHeaderBand();
  setGroupVisible(kHeaderGroup, false);
}

void WizardPages::buildLicence() {
  buildHeaderBand();
  const Text product = state_.productName + state_.productVersion;
  setHeaderTexts(Text(texts::kLicenceTitle),
                 Text(texts::kLicenceSubtitleStart) + product + Text(texts::kLicenceSubtitleEnd),
                 Text(texts::kLicenceText));
  // Next reads as the accept caption only on this page; every other builder sets its own caption.
  next_->setCaption(Text(texts::kAcceptCaption));
  // The agreement text comes from state_.readmeText once, at creation.
  if (!licenceBox_) {
    toolkit::TextBoxOptions box;
    box.lines = toolkit::LineMode::kMulti;
    box.mode = toolkit::TextMode::kReadOnly;
    licenceBox_ = member(kLicenceGroup,
                         &host_.create<toolkit::TextBox>(nullptr, Rect{32, 127, 463, 137}, state_.readmeText, box));
    licenceNote_ = member(kLicenceGroup, &host_.create<toolkit::Label>(nullptr, Rect{30, 268, 464, 37},
                                                                       Text(texts::kLicenceNote), wrapped()));
  }
  showOnly({kHeaderGroup, kLicenceGroup});
  back_->setVisible(true);
  // [PgDn] scrolls the agreement, as the header line says.
  host_.setFocus(licenceBox_);
}

void WizardPages::buildComponents() {
  buildHeaderBand();
  showOnly({kHeaderGroup, kComponentsGroup});
  // Created once, so the description last shown survives leaving and re-entering the page.
  if (!descriptionFrame_) {
    descriptionFrame_ = member(kComponentsGroup, &host_.create<toolkit::Frame>(nullptr, Rect{350, 157, 133, 151}, ""));
    descriptionCaption_ = member(kComponentsGroup, &host_.create<toolkit::Label>(
                                                       nullptr, Rect{355, 148, 30, 20}, Text(texts::kDescriptionCaption)));
    listCaption_ = member(kComponentsGroup, &host_.create<toolkit::Label>(nullptr, Rect{36, 162, 112, 20},
                                                                          Text(texts::kListCaption)));
    descriptionLabel_ = member(kComponentsGroup, &host_.create<toolkit::Label>(
                                                     nullptr, Rect{353, 169, 141, 150}, Text(texts::kDescriptionHint),
                                                     wrapped()));
  }
  next_->setCaption(Text(texts::kNextCaption));
  // The list is built once; its ticks live in components_ and survive revisits.
  if (!componentList_) buildComponentList();
  const Text product = state_.productName + state_.productVersion;
  setHeaderTexts(Text(texts::kComponentsTitle),
                 Text(texts::kChooseSubtitleStart) + product + Text(texts::kChooseSubtitleEnd),
                 Text(texts::kComponentsText));
}

// Builds components_ from state_.baseComponents before filling the list, so from here on
// componentChoices reads the model instead of the defaults.
void WizardPages::buildComponentList() {
  toolkit::ListViewOptions o;
  o.checkBoxes = true;
  o.font.sizePx = 12;
  componentList_ = member(kComponentsGroup, &host_.create<toolkit::ListView>(nullptr, Rect{193, 157, 135, 150}, o));
  toolkit::ListView& list = *componentList_;
  list.setItemImages(toolkit::ImageList{kComponentImages, {}});
  list.insertColumn(0, Text(texts::kComponentColumn), 130);
  components_.build(state_.baseComponents);
  // Model items are numbered 1 to kItemCount, and each list item is ticked from the model by the
  // same number.
  for (int item = 1; item <= ComponentModel::kItemCount; ++item) {
    toolkit::NewItem fields;
    fields.indent = ComponentModel::indent(item);
    list.insertItem(0, ComponentModel::caption(item), fields);
    list.setChecked(item, components_.checked(item));
  }
  list.setOpacity(kComponentListOpacity);
  // One tick may change others in the model, so every item is re-ticked from the model, not only
  // `item`.
  list.setCheckChangeHandler([this](toolkit::Control*, toolkit::ListView& l, int item, int value) {
    components_.setChecked(item, value != 0);
    for (int i = 1; i <= ComponentModel::kItemCount; ++i) l.setChecked(i, components_.checked(i));
  });
  list.setSelectionHandler([this](toolkit::Control*, toolkit::ListView&, int item, int) {
    // A cleared selection keeps the last description.
    if (item >= 1 && item <= ComponentModel::kItemCount) descriptionLabel_->setText(ComponentModel::description(item));
  });
}

// built() is true only after buildComponentList has run.
ComponentChoices WizardPages::componentChoices() const {
  return components_.built() ? components_.choices() : defaultComponentChoices(state_.baseComponents);
}

void WizardPages::buildLocation() {
  buildHeaderBand();
  showOnly({kHeaderGroup, kLocationGroup});
  next_->setDisabled(false);
  const Text product = state_.productName + state_.productVersion;
  setHeaderTexts(Text(texts::kLocationTitle),
                 Text(texts::kChooseSubtitleStart) + product + Text(texts::kChooseSubtitleEnd),
                 Text(texts::kLocationTextStart) + product + Text(texts::kLocationTextEnd));
  if (!folderFrame_) {
    folderFrame_ = member(kLocationGroup, &host_.create<toolkit::Frame>(nullptr, Rect{36, 235, 450, 65},
                                                                        Text(texts::kFolderFrameCaption)));
  }
  if (!pathBox_) pathBox_ = member(kLocationGroup, &host_.create<toolkit::TextBox>(nullptr, Rect{44, 261, 335, 24}, ""));
  // Filled from state_.installDir only while empty, so a typed or browsed path survives revisits;
  // a box cleared by the user gets the default back on the next visit.
  if (pathBox_->text().empty()) pathBox_->setText(state_.installDir);
  if (!browseButton_) {
    browseButton_ = member(kLocationGroup, &host_.create<toolkit::Button>(nullptr, Rect{392, 261, 83, 25},
                                                                          Text(texts::kBrowseCaption)));
    // onBrowse_ is read at click time, so a handler set after the page was built still takes
    // effect; with none set the click does nothing.
    browseButton_->bind(toolkit::EventCode::kClick, [this](const toolkit::EventArgs&) {
      if (onBrowse_) onBrowse_();
    });
  }
  next_->setCaption(Text(texts::kInstallCaption));
}

Text WizardPages::pathText() const { return pathBox_ ? pathBox_->text() : Text(); }

// Does nothing before the location page has been built.
void WizardPages::setPathText(const Text& text) {
  if (pathBox_) pathBox_->setText(text);
}

void WizardPages::buildInstalling() {
  buildHeaderBand();
  showOnly({kHeaderGroup, kProgressGroup});
  next_->setCaption(Text(texts::kNextCaption));
  // Next and Back are disabled for the run; buildLocation, buildFinish and showUninstallDone
  // re-enable Next.
  next_->setDisabled(true);
  back_->setDisabled(true);
  const Text product = state_.productName + state_.productVersion;
  setHeaderTexts(Text(texts::kInstallingTitle),
                 Text(texts::kOpenQuote) + product + Text(texts::kInstallingSubtitleEnd), "");
  // The header text shrinks to one 17-pixel line to serve as the status label; its rectangle then
  // places the bar 20 pixels and the log list 45 pixels below its top.
  headerText_->setHeight(17);
  headerText_->setText(Text(texts::kInstallingStatus));
  const Rect status = headerText_->rect();
  if (!progressBar_) {
    // The bar takes the large picture's average colour, so it suits it;
    // without a picture it keeps the toolkit's colours.
    toolkit::ProgressBarOptions bar;
    // Both bar colours get the same value.
    if (!host_.backgroundImage().empty()) bar.bar1 = bar.bar2 = progressColour(host_.backgroundImage());
    progressBar_ = member(kProgressGroup, &host_.create<toolkit::ProgressBar>(
                                              nullptr, Rect{status.left - 1, status.top + 20, 455, 16}, bar));
  }
  // Once showInstallingImage has replaced the list, installingPicture_ keeps a revisit from
  // creating the list again.
  if (!logList_ && !installingPicture_) {
    toolkit::ListViewOptions o;
    o.headerHidden = true;
    o.gridLines = 0;
    logList_ = member(kProgressGroup, &host_.create<toolkit::ListView>(
                                          nullptr, Rect{status.left, status.top + 45, 453, 160}, o));
    logList_->insertColumn(0, "0", 430);
    logList_->setOpacity(kLogListOpacity);
  }
}

void WizardPages::showInstallingImage(const Bytes& image) {
  // Returns once the list is gone, so a second call creates no second picture.
  if (!logList_) return;
  installingPicture_ = member(kProgressGroup, &host_.create<toolkit::Picture>(nullptr, logList_->rect(), image));
  logList_->setVisible(false);
  auto& members = groups_[kProgressGroup];
  // The list leaves its group before it is destroyed so showOnly cannot reach the freed control;
  // nulling logList_ makes appendLog and showUninstallDone skip it.
  members.erase(std::remove(members.begin(), members.end(), logList_), members.end());
  host_.destroy(*logList_);
  logList_ = nullptr;
}

void WizardPages::appendLog(const Text& line) {
  if (!logList_) return;
  const int item = logList_->insertItem(0, line);
  // Clearing first leaves only the newest line highlighted.
  logList_->clearSelection();
  logList_->select(item);
  logList_->scrollIntoView(item);
}

void WizardPages::setStatus(const Text& text) {
  // Null-safe, so status and progress calls made before the installing page are ignored.
  if (headerText_) headerText_->setText(text);
}

void WizardPages::setProgress(int percent) {
  if (progressBar_) progressBar_->setPosition(percent);
}

void WizardPages::buildFinish() {
  // Reuses the welcome group's picture, frame and labels with finish texts; if the welcome page
  // was never built, titleLabel_ is null and only Next changes.
  showOnly({kWelcomeGroup});
  next_->setDisabled(false);
  next_->setCaption(Text(texts::kFinishCaption));
  const Text& name = state_.productName;
  const Text& version = state_.productVersion;
  if (titleLabel_) {
    titleLabel_->setText(Text(texts::kFinishTitleStart) + name + " " + version + Text(texts::kFinishTitleEnd));
    bodyLabel_->setText(Text(texts::kOpenQuote) + name + version + Text(texts::kFinishBodyEnd));
  }
}

void WizardPages::showFinishOptions(const std::vector<FinishOption>& options) {
  // Boxes from an earlier call are destroyed and forgotten first.
  for (toolkit::CheckBox* box : finishBoxes_) host_.destroy(*box);
  finishBoxes_.clear();
  // Example: three options give boxes at tops 160, 186 and 212; each box is 27 high on a 26-pixel
  // step.
  int top = 160;
  for (const FinishOption& option : options) {
    // An option the package does not ask to show ("显示" not "真") is offered
    // unticked rather than carried out unasked.
    const toolkit::Checked checked = option.shown ? toolkit::Checked::kYes : toolkit::Checked::kNo;
    // The boxes belong to no group, so showOnly leaves them visible.
    finishBoxes_.push_back(&host_.create<toolkit::CheckBox>(nullptr, Rect{192, top, 284, 27}, option.caption, checked));
    top += 26;
  }
  // Puts the new boxes before the buttons.
  buttonsLast();
}

std::vector<bool> WizardPages::finishOptionTicks() const {
  std::vector<bool> ticks;
  // Empty when no options were shown.
  for (const toolkit::CheckBox* box : finishBoxes_) ticks.push_back(box->checked());
  return ticks;
}

void WizardPages::showUninstallPage(const Text& installDir, const Bytes& headerImage, const Text& footerNotice) {
  buildHeaderBand();
  // Shows the header band alone, hiding the welcome group's controls.
  showOnly({kHeaderGroup});
  back_->setVisible(false);
  next_->setCaption(Text(texts::kUninstallCaption));
  const Text product = state_.productName + state_.productVersion;
  setHeaderTexts(Text(texts::kUninstallTitleStart) + product + Text(texts::kCloseQuote),
                 Text(texts::kUninstallSubtitleStart) + product + Text(texts::kCloseQuote),
                 Text(texts::kUninstallTextStart) + product + Text(texts::kUninstallTextEnd));
  // The folder label and box belong to no group, so showOnly leaves them shown until
  // showUninstallProgress hides them directly.
  if (!uninstallLabel_) {
    // Wide enough for all five characters (60 pixels cut the colon off).
    uninstallLabel_ =
        &host_.create<toolkit::Label>(nullptr, Rect{35, 155, 100, 25}, Text(texts::kUninstallFolderLabel));
    uninstallBox_ = &host_.create<toolkit::TextBox>(nullptr, Rect{139, 155, 354, 21}, " ");
  }
  // Replaces the placeholder text on every call.
  uninstallBox_->setText(installDir);
  headerPicture_->setImageData(headerImage);
  footerLabel_->setText(footerText(footerNotice));
  buttonsLast();
  host_.setFocus(next_);
}

// Requires showUninstallPage first, since uninstallLabel_ and uninstallBox_ are dereferenced.
void WizardPages::showUninstallProgress() {
  next_->setDisabled(true);
  // buildInstalling shows the header group, which includes Back, so Back is hidden again right
  // after.
  buildInstalling();
  back_->setVisible(false);
  uninstallLabel_->setVisible(false);
  uninstallBox_->setVisible(false);
  // Hidden until the removal's first report calls showStatusLabel.
  headerText_->setVisible(false);
  progressBar_->setVisible(true);
  headerTitle_->setText(Text(texts::kUninstallingTitle));
  headerSubtitle_->setText(state_.productName + Text(texts::kUninstallingSubtitleEnd));
  buttonsLast();
}

void WizardPages::showStatusLabel() {
  if (headerText_) headerText_->setVisible(true);
}

void WizardPages::showUninstallDone() {
  // Scrolls only when the list exists and holds lines; after showInstallingImage it is null.
  if (logList_ && logList_->itemCount() > 0) logList_->scrollIntoView(logList_->itemCount());
  setProgress(100);
  next_->setDisabled(false);
  // The status label and the title both get the done text.
  headerText_->setText(Text(texts::kUninstalledTitle));
  headerTitle_->setText(Text(texts::kUninstalledTitle));
  headerSubtitle_->setText(state_.productName + Text(texts::kUninstalledSubtitleEnd));
  next_->setCaption(Text(texts::kUninstallDoneCaption));
  host_.setFocus(next_);
}

// Read from Next's caption, so it is false before createButtons and true whenever Next carries the
// done caption, as showUninstallDone sets it.
bool WizardPages::uninstallDone() const { return next_ && next_->text() == texts::kUninstallDoneCaption; }

}  // namespace zul
