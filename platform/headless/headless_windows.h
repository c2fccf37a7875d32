// The windows of the in-memory adapter: the common window part, MDI children, the MDI client,
// the frame, and dialogs built from templates.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/control_states.h"
#include "platform/headless/headless_adapter.h"
#include "platform/headless/headless_controls.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/mdi.h"

namespace lyr::headless {

// What every window of the adapter shares.
template <class Base>
class WindowBase : public Base {
 public:
  WindowBase(HeadlessAdapter& adapter, std::string name);
  ui::Adapter& adapter() override { return *life_->adapter; }
  void setCaption(std::string_view text) override;
  std::string caption() const override;
  ui::Size clientSize() const override;
  void setUserData(void* data) override;
  void* userData() const override;
  void setFocus() override;
  void markAbandoned() override { life_->abandoned = true; }
  bool isAbandoned() const override { return life_->abandoned; }
  ui::StaticText* createStaticText(const ui::Rect& place) override;
  ui::Tree* createTree(const ui::Rect& place) override;
  ui::ProgressBar* createProgressBar(const ui::Rect& place) override;
  ui::ListBox* createListBox(const ui::Rect& place) override;
  ui::RichText* createRichText(const ui::Rect& place) override;
  ui::StatusBar* createStatusBar(std::string_view text) override;
  ui::PushButton* createPushButton(const ui::Rect& place, std::string_view text, int id) override;
  void destroyControl(ui::Control* control) override;

  // The user resizes the client area: the window's procedure receives WM_SIZE.
  void resize(int width, int height);
  bool isDestroyed() const { return life_->destroyed; }
  const std::shared_ptr<WindowLife>& life() const { return life_; }
  // The window's controls in the order they were made, and the first of a kind.
  std::vector<ui::Control*> controls() const;
  template <class C>
  C* find() const {
    for (ui::Control* c : controls())
      if (auto* x = dynamic_cast<C*>(c)) return x;
    return nullptr;
  }

 protected:
  template <class C, class... A>
  C* make(const ui::Rect& place, A&&... args);
  std::shared_ptr<WindowLife> life_;
  std::string caption_;
  ui::Size client_{600, 400};
  void* userData_ = nullptr;
  std::vector<std::unique_ptr<ui::Control>> controls_;
  std::vector<std::unique_ptr<ui::Control>> dead_;  // destroyed controls, kept till the window goes
};

extern template class WindowBase<ui::Window>;
extern template class WindowBase<ui::FrameWindow>;
extern template class WindowBase<ui::Dialog>;

// An MDI child of a registered class.
class HeadlessChild : public WindowBase<ui::Window> {
 public:
  HeadlessChild(HeadlessAdapter& adapter, HeadlessMdi& mdi, const ui::WindowClass& windowClass);
  std::string className() const override { return class_.name; }
  void close() override;
  void destroy() override;
  intptr_t send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) override;
  const std::string& iconFile() const { return class_.iconFile; }
  // The child's place in the MDI area: the default place of its creation, then where Cascade
  // put it.
  ui::Rect place() const { return place_; }
  void setPlace(const ui::Rect& place) { place_ = place; }

 private:
  HeadlessMdi& mdi_;
  ui::WindowClass class_;
  ui::Rect place_;
};

class HeadlessMdi : public ui::MdiClient {
 public:
  explicit HeadlessMdi(HeadlessAdapter& adapter) : adapter_(adapter) {}
  ui::Window* createChild(std::string_view className, intptr_t createData) override;
  ui::Window* activeChild() const override;
  void activate(ui::Window* child) override;
  void next(bool previous) override;
  void tile() override;
  void cascade() override;
  void arrangeIcons() override;
  void destroyChild(ui::Window* child) override;
  std::vector<ui::Window*> children() const override;
  // The children in creation order, as the Window menu lists them.
  std::vector<ui::Window*> creationOrder() const;
  HeadlessChild* child(size_t indexInCreationOrder) const;
  // The size of the area the children stand in (800 x 540 unless a test sets it), and the step
  // between two cascaded children.
  ui::Size areaSize() const { return area_; }
  void setAreaSize(ui::Size size) { area_ = size; }
  static constexpr int kCascadeStep = 24;

 private:
  void activateOrder(std::vector<ui::Window*> order);
  HeadlessAdapter& adapter_;
  ui::Size area_{800, 540};
  std::vector<std::unique_ptr<HeadlessChild>> children_;  // creation order
  std::vector<ui::Window*> order_;                        // MDI order, active first
};

class HeadlessFrame : public WindowBase<ui::FrameWindow> {
 public:
  HeadlessFrame(HeadlessAdapter& adapter, const ui::FrameSpec& spec);
  std::string className() const override { return spec_.className; }
  void close() override;
  void destroy() override;
  intptr_t send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) override;
  ui::MdiClient* mdiClient() override { return &mdi_; }
  void enableMenuItem(int command, bool enabled) override;
  bool isMenuItemEnabled(int command) const override;
  void enableButton(int command, bool enabled) override;
  bool isButtonEnabled(int command) const override;
  int textLineHeight() const override { return 16; }
  ui::Rect restoredRect() const override;
  void show() override;

  // ---- The user ----
  // A key with modifiers (FCONTROL, FALT, FSHIFT): taken by the accelerator table (the frame
  // gets AcceleratorCommand(n), unless n is a grayed menu item); false when no accelerator
  // matches.
  bool pressKey(uint8_t modifiers, uint16_t key);
  // A menu item or a toolbar button; false (and nothing sent) when it is disabled or missing.
  bool chooseMenu(int command);
  bool clickButton(int command);
  // The user moves or resizes the frame, maximises it or gives it back its size.
  void setRestoredRect(const ui::Rect& rect);
  void setMaximized(bool maximized);
  bool isMaximized() const { return maximized_; }
  bool isShown() const { return shown_; }
  const ui::FrameSpec& spec() const { return spec_; }
  HeadlessMdi& mdi() { return mdi_; }

 private:
  ui::FrameSpec spec_;
  HeadlessMdi mdi_;
  std::map<int, bool> menu_;     // command -> enabled
  std::map<int, bool> buttons_;  // command -> enabled
  ui::Rect rect_;
  bool maximized_ = false;
  bool shown_ = false;
  bool painted_ = false;
};

// A dialog built from a template.
class TemplateDialog : public WindowBase<ui::Dialog> {
 public:
  TemplateDialog(HeadlessAdapter& adapter, const ui::DialogTemplate& templ, ui::DialogProc proc,
                 intptr_t param, ui::Window* owner, bool modal);
  intptr_t send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) override;
  void close() override { send(ui::WM_COMMAND, ui::MakeCommand(ui::IDCANCEL)); }
  bool isChecked(int control) const override;
  void setChecked(int control, bool checked) override;
  std::string text(int control) const override;
  void setText(int control, std::string_view text) override;
  void enable(int control, bool enabled) override;
  bool isEnabled(int control) const override;
  void show(int control, bool visible) override;
  bool isVisible(int control) const override;
  void addItem(int control, std::string_view text) override;
  void clearItems(int control) override;
  int itemCount(int control) const override;
  std::string itemText(int control, int index) const override;
  int selection(int control) const override;
  void setSelection(int control, int index) override;
  void end(intptr_t result) override;
  void setControlFocus(int control) override;
  void setTextLimit(int control, int limit) override;
  ui::ScriptBox* scriptBox(int control) override;
  std::string templateName() const override { return templ_.name; }
  bool isModal() const override { return modal_; }

  // ---- The user ----
  // A click on a button, check box or radio button (automatic ones toggle first); does nothing
  // on a disabled, hidden or missing control. Returns whether the click was taken.
  bool click(int control);
  void pressEnter() { send(ui::WM_COMMAND, ui::MakeCommand(ui::IDOK)); }
  void pressEscape() { send(ui::WM_COMMAND, ui::MakeCommand(ui::IDCANCEL)); }
  // Types into an edit or combo box (replacing its text, cut to the control's text limit;
  // EN_CHANGE is sent for an edit).
  void type(int control, std::string_view text);
  // Picks an item of a list or combo box (the combo's text follows), then its notification
  // (CBN_SELCHANGE / LBN_SELCHANGE = 1); a double click sends LBN_DBLCLK as well.
  void chooseItem(int control, int index);
  void doubleClickItem(int control, int index);

  bool ended() const { return ended_; }
  intptr_t result() const { return result_; }
  intptr_t param() const { return param_; }
  ui::Window* owner() const { return owner_; }
  int focusedControl() const { return focusControl_; }
  const ui::DialogTemplate& dialogTemplate() const { return templ_; }

 private:
  const ui::DialogTemplate& templ_;
  ui::DialogProc proc_;
  intptr_t param_;
  ui::Window* owner_;
  bool modal_;
  bool ended_ = false;
  intptr_t result_ = 0;
  int focusControl_ = 0;
  ControlStates controls_;  // in the template's order
};

}  // namespace lyr::headless
