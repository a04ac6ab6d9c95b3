// The six pages of the setup wizard and the uninstall page, built from
// toolkit controls on the main window's host: every control at its
// rectangle with its texts, fonts, colours and opacity, created on the
// first visit of its page and kept (a typed path, the component ticks and
// the description survive leaving and re-entering a page). Groups of
// controls are shown and hidden together; each page shows its own groups
// and hides the others.
//
// Everything here runs on the window's thread (see WizardInstallView for
// the install's calls from another thread).
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "base/text.h"
#include "toolkit/colour.h"
#include "startup/setup_state.h"
#include "wizard/components.h"

namespace zul::toolkit {
struct Image;
class Button;
class CheckBox;
class Control;
class Frame;
class Host;
class Label;
class ListView;
class Picture;
class ProgressBar;
class TextBox;
}  // namespace zul::toolkit

namespace zul {

// The progress bar's colour for a window whose background is `picture`:
// the picture's average colour, opaque, darkened (hue kept) where it is so
// light that the bar would not stand out from its white well.
toolkit::Colour progressColour(const toolkit::Image& picture);

class WizardPages {
 public:
  // `host` and `state` outlive the pages.
  WizardPages(toolkit::Host& host, const SetupState& state);
  ~WizardPages();
  WizardPages(const WizardPages&) = delete;
  WizardPages& operator=(const WizardPages&) = delete;

  // The navigation buttons: Back (hidden) at 245, 340, Next at 332, 340 and
  // Cancel at 419, 340, each 80 × 22, clicks bound to the handlers.
  void createButtons(std::function<void()> onBack, std::function<void()> onNext, std::function<void()> onCancel);
  toolkit::Button& backButton() const { return *back_; }
  toolkit::Button& nextButton() const { return *next_; }
  toolkit::Button& cancelButton() const { return *cancel_; }

  // Builds page 0-5 (welcome, licence, components, location, installing,
  // finish); any other number builds nothing.
  void build(int page);

  // ----- the location page
  // The path box's text; empty before the page was built.
  Text pathText() const;
  void setPathText(const Text& text);
  // What a click on "浏览目录" does.
  void setBrowseHandler(std::function<void()> handler) { onBrowse_ = std::move(handler); }

  // ----- the components page
  // The ticks the install goes by: the list's, or the package's defaults
  // when the page was never built (the user was never asked).
  ComponentChoices componentChoices() const;
  const ComponentModel& components() const { return components_; }

  // ----- the installing and finish pages (what InstallView asks for)
  // Puts the installing picture in the log list's rectangle and removes the
  // list; later log lines show only in the status label.
  void showInstallingImage(const Bytes& image);
  // Appends a line to the log list, selects it and scrolls it into view.
  void appendLog(const Text& line);
  // The status label (the header's text line).
  void setStatus(const Text& text);
  void setProgress(int percent);
  // One box per option at 192, 160 + 26 (i - 1), 284 × 27, ticked when the
  // option is to be shown, replacing the boxes of an earlier call.
  void showFinishOptions(const std::vector<FinishOption>& options);
  // Whether the box of each option is ticked, in option order.
  std::vector<bool> finishOptionTicks() const;

  // ----- the uninstall page
  // Turns the welcome page into the uninstall page: the header band with
  // the uninstall texts, "卸载目录：" and a box showing `installDir`, the
  // header picture from `headerImage`, the footer `footerNotice` + dashes,
  // Back hidden, Next "卸载(&U)".
  void showUninstallPage(const Text& installDir, const Bytes& headerImage, const Text& footerNotice);
  // The run begins: the installing page's controls with the uninstall
  // titles, Next disabled, the folder line and status label hidden.
  void showUninstallProgress();
  // The run is done: last line in view, bar at 100, the done texts, Next
  // enabled as "完成".
  void showUninstallDone();
  // Shows the status label again (the removal's first report).
  void showStatusLabel();
  // Whether the uninstall run has finished (Next reads "完成").
  bool uninstallDone() const;

  // Controls for tests and accessibility checks; null until created.
  toolkit::Label* titleLabel() const { return titleLabel_; }
  toolkit::Label* bodyLabel() const { return bodyLabel_; }
  toolkit::Label* headerTitle() const { return headerTitle_; }
  toolkit::Label* headerSubtitle() const { return headerSubtitle_; }
  toolkit::Label* headerText() const { return headerText_; }
  toolkit::Label* footerLabel() const { return footerLabel_; }
  toolkit::Label* descriptionLabel() const { return descriptionLabel_; }
  toolkit::Picture* headerPicture() const { return headerPicture_; }
  toolkit::TextBox* licenceBox() const { return licenceBox_; }
  toolkit::ListView* componentList() const { return componentList_; }
  toolkit::TextBox* pathBox() const { return pathBox_; }
  toolkit::ProgressBar* progressBar() const { return progressBar_; }
  toolkit::ListView* logList() const { return logList_; }
  toolkit::Picture* installingPicture() const { return installingPicture_; }
  toolkit::Label* uninstallFolderLabel() const { return uninstallLabel_; }
  toolkit::TextBox* uninstallFolderBox() const { return uninstallBox_; }
  const std::vector<toolkit::CheckBox*>& finishBoxes() const { return finishBoxes_; }

 private:
  enum Group { kWelcomeGroup, kHeaderGroup, kLicenceGroup, kComponentsGroup, kLocationGroup, kProgressGroup, kGroups };

  void buildWelcome();
  void buildLicence();
  void buildComponents();
  void buildLocation();
  void buildInstalling();
  void buildFinish();
  void buildHeaderBand();
  void buildComponentList();
  // Shows the groups in `shown` and hides every other group.
  void showOnly(std::initializer_list<Group> shown);
  void setGroupVisible(Group group, bool visible);
  void setHeaderTexts(const Text& title, const Text& subtitle, const Text& text);
  // Keeps the navigation buttons last in drawing order, which is the Tab
  // order: the page's controls first, then Back, Next, Cancel.
  void buttonsLast();
  template <typename T>
  T* member(Group group, T* control);

  toolkit::Host& host_;
  const SetupState& state_;
  std::array<std::vector<toolkit::Control*>, kGroups> groups_;
  ComponentModel components_;
  std::function<void()> onBrowse_;

  toolkit::Button* back_ = nullptr;
  toolkit::Button* next_ = nullptr;
  toolkit::Button* cancel_ = nullptr;
  toolkit::Picture* sidePicture_ = nullptr;
  toolkit::Frame* welcomeFrame_ = nullptr;
  toolkit::Label* titleLabel_ = nullptr;
  toolkit::Label* bodyLabel_ = nullptr;
  toolkit::Label* headerTitle_ = nullptr;
  toolkit::Label* headerSubtitle_ = nullptr;
  toolkit::Picture* headerPicture_ = nullptr;
  toolkit::Label* headerText_ = nullptr;
  toolkit::Label* footerLabel_ = nullptr;
  toolkit::Frame* headerFrame_ = nullptr;
  toolkit::TextBox* licenceBox_ = nullptr;
  toolkit::Label* licenceNote_ = nullptr;
  toolkit::Frame* descriptionFrame_ = nullptr;
  toolkit::Label* descriptionCaption_ = nullptr;
  toolkit::Label* listCaption_ = nullptr;
  toolkit::Label* descriptionLabel_ = nullptr;
  toolkit::ListView* componentList_ = nullptr;
  toolkit::Frame* folderFrame_ = nullptr;
  toolkit::TextBox* pathBox_ = nullptr;
  toolkit::Button* browseButton_ = nullptr;
  toolkit::ProgressBar* progressBar_ = nullptr;
  toolkit::ListView* logList_ = nullptr;
  toolkit::Picture* installingPicture_ = nullptr;
  toolkit::Label* uninstallLabel_ = nullptr;
  toolkit::TextBox* uninstallBox_ = nullptr;
  std::vector<toolkit::CheckBox*> finishBoxes_;
};

}  // namespace zul
