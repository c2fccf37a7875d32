// The windows of the in-memory adapter.
#include "platform/headless/headless_windows.h"

#include <algorithm>

#include "platform/item_order.h"
#include "platform/ui/template_rules.h"

namespace lyr::headless {

// ---- WindowBase -------------------------------------------------------------------------------

template <class Base>
WindowBase<Base>::WindowBase(HeadlessAdapter& adapter, std::string name)
    : life_(std::make_shared<WindowLife>()) {
  // Every control gets a copy of this shared life from make() and reaches the adapter through it,
  // so both fields must be set before a control is created.
  life_->adapter = &adapter;
  life_->name = std::move(name);
}

template <class Base>
void WindowBase<Base>::setCaption(std::string_view text) {
  CallGuard g(*life_);
  if (!g) return;
  caption_ = text;
  life_->adapter->record("caption " + life_->name + ": " + caption_);
}

template <class Base>
std::string WindowBase<Base>::caption() const {
  CallGuard g(*life_);
  return g ? caption_ : std::string();
}

template <class Base>
ui::Size WindowBase<Base>::clientSize() const {
  CallGuard g(*life_);
  return g ? client_ : ui::Size{};
}

template <class Base>
void WindowBase<Base>::setUserData(void* data) {
  CallGuard g(*life_);
  if (g) userData_ = data;
}

template <class Base>
void* WindowBase<Base>::userData() const {
  CallGuard g(*life_);
  return g ? userData_ : nullptr;
}

template <class Base>
void WindowBase<Base>::setFocus() {
  CallGuard g(*life_);
  if (g) life_->adapter->setFocus(this, nullptr);
}

// The window owns the control through controls_; the caller gets a plain pointer it must not
// delete. When the guard refuses the call, no control is made and the result is null, so callers
// that use the control at once must test it, as createStatusBar() does.
template <class Base>
template <class C, class... A>
C* WindowBase<Base>::make(const ui::Rect& place, A&&... args) {
  CallGuard g(*life_);
  if (!g) return nullptr;
  auto control = std::make_unique<C>(life_, this, place, std::forward<A>(args)...);
  C* raw = control.get();
  controls_.push_back(std::move(control));
  return raw;
}

template <class Base>
ui::StaticText* WindowBase<Base>::createStaticText(const ui::Rect& place) {
  return make<HeadlessStaticText>(place);
}
template <class Base>
ui::Tree* WindowBase<Base>::createTree(const ui::Rect& place) {
  return make<HeadlessTree>(place);
}
template <class Base>
ui::ProgressBar* WindowBase<Base>::createProgressBar(const ui::Rect& place) {
  return make<HeadlessProgressBar>(place);
}
template <class Base>
ui::ListBox* WindowBase<Base>::createListBox(const ui::Rect& place) {
  return make<HeadlessListBox>(place);
}
template <class Base>
ui::RichText* WindowBase<Base>::createRichText(const ui::Rect& place) {
  return make<HeadlessRichText>(place);
}
template <class Base>
ui::StatusBar* WindowBase<Base>::createStatusBar(std::string_view text) {
  ui::Size size = clientSize();
  // The bar takes the bottom 20 pixels, the same number its height() returns: in a client area 300
  // high it starts at y = 280. resize() does not move it afterwards.
  auto* bar = make<HeadlessStatusBar>(ui::Rect{0, size.height - 20, size.width, 20});
  if (bar) bar->setText(0, text);
  return bar;
}

template <class Base>
ui::PushButton* WindowBase<Base>::createPushButton(const ui::Rect& place, std::string_view text,
                                                   int id) {
  return make<HeadlessPushButton>(place, text, id);
}

template <class Base>
void WindowBase<Base>::destroyControl(ui::Control* control) {
  CallGuard g(*life_);
  if (!g) return;
  // The focus goes back to the window before the control leaves the list, so the adapter does not
  // keep a retired control as its focus.
  if (life_->adapter->focusControl() == control) life_->adapter->setFocus(this, nullptr);
  // The control object stays until the window goes, so a stale pointer reads as empty.
  auto it = std::find_if(controls_.begin(), controls_.end(),
                         [&](const auto& c) { return c.get() == control; });
  if (it != controls_.end()) {
    // Moving out leaves a null entry behind, so the erase must follow; otherwise controls() would
    // hand out a null pointer. A control that is not in this window's list is not retired.
    dead_.push_back(std::move(*it));
    controls_.erase(it);
  }
}

// Stores the new client size first and sends WM_SIZE afterwards, so a procedure that asks for
// clientSize() while handling the message reads the new value.
template <class Base>
void WindowBase<Base>::resize(int width, int height) {
  {
    CallGuard g(*life_);
    if (!g) return;
    client_ = {width, height};
  }
  // The message carries no size. The explicit this-> puts off the lookup of send until the
  // template is instantiated, when the base class is known.
  this->send(ui::WM_SIZE, 0, 0);
}

template <class Base>
std::vector<ui::Control*> WindowBase<Base>::controls() const {
  CallGuard g(*life_);
  std::vector<ui::Control*> out;
  if (!g) return out;
  for (const auto& c : controls_) out.push_back(c.get());
  return out;
}

// The member definitions are in this source file, so the bases used elsewhere have to be
// instantiated here. A window over a further base needs its own line, or its members will not
// link.
template class WindowBase<ui::Window>;
template class WindowBase<ui::FrameWindow>;
template class WindowBase<ui::Dialog>;

// ---- MDI children -----------------------------------------------------------------------------

HeadlessChild::HeadlessChild(HeadlessAdapter& adapter, HeadlessMdi& mdi,
                             const ui::WindowClass& windowClass)
    : WindowBase(adapter, windowClass.name), mdi_(mdi), class_(windowClass) {}

// Runs the class procedure on the caller's thread along one of two paths: a worker passes through
// the guard, while the GUI thread takes the adapter's mutex directly and also carries out the
// default handling of WM_CLOSE.
intptr_t HeadlessChild::send(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // Tests destroyed and not abandoned: destroyChild() calls markAbandoned() first and then still
  // needs WM_DESTROY to reach the procedure on the GUI thread.
  if (life_->destroyed) return 0;
  if (!life_->adapter->onGuiThread()) {
    // A worker's call runs with the adapter locked, as if the GUI thread carried it out; once
    // the window is abandoned it returns 0 at once.
    CallGuard g(*life_);
    if (!g || !class_.proc) return 0;
    return class_.proc(this, message, wParam, lParam);
  }
  // The GUI thread's procedures run with the adapter locked: a worker's calls wait for them.
  std::unique_lock lock(life_->adapter->mutex());
  // The lock is held while the procedure runs and through a following destroyChild(), which locks
  // the same mutex again, so that mutex must allow the owning thread to lock it repeatedly.
  const intptr_t result = class_.proc ? class_.proc(this, message, wParam, lParam) : 0;
  // A result of 0 lets the close go ahead; any other value keeps the child open. The second look
  // at destroyed covers a procedure that has already destroyed its window while handling the
  // message.
  if (message == ui::WM_CLOSE && result == 0 && !life_->destroyed) mdi_.destroyChild(this);
  return result;
}

void HeadlessChild::close() { send(ui::WM_CLOSE); }
void HeadlessChild::destroy() { mdi_.destroyChild(this); }

// ---- MDI client -------------------------------------------------------------------------------

ui::Window* HeadlessMdi::createChild(std::string_view className, intptr_t createData) {
  const ui::WindowClass* c = adapter_.findClass(className);
  // An unknown class name creates nothing and records nothing.
  if (!c) return nullptr;
  auto child = std::make_unique<HeadlessChild>(adapter_, *this, *c);
  HeadlessChild* raw = child.get();
  {
    std::lock_guard lock(adapter_.mutex());
    // From here the child is in children_ but not yet in order_, so during WM_CREATE
    // creationOrder() lists it while children() and activeChild() do not.
    children_.push_back(std::move(child));
  }
  adapter_.record("create " + std::string(className));
  {
    std::lock_guard lock(adapter_.mutex());
    // A cascade step below the last child, as the desktop adapter places a new child.
    const int step = kCascadeStep * static_cast<int>((children_.size() - 1) % 8);
    const ui::Size size = ui::DefaultChildSize(area_);
    raw->setPlace({step, step, size.width, size.height});
  }
  // A procedure refuses creation by returning -1. The child is not in order_ yet, so
  // destroyChild() does not treat it as active and the child that was active stays so.
  if (raw->send(ui::WM_CREATE, 0, createData) == -1) {
    destroyChild(raw);
    return nullptr;
  }
  raw->send(ui::WM_SIZE);
  std::vector<ui::Window*> order;
  {
    std::lock_guard lock(adapter_.mutex());
    // The order is read only now because the procedure may have activated or destroyed other
    // children during WM_CREATE or WM_SIZE.
    order = order_;
  }
  order.insert(order.begin(), raw);
  activateOrder(order);
  return raw;
}

ui::Window* HeadlessMdi::activeChild() const {
  std::lock_guard lock(adapter_.mutex());
  // order_ runs from the most recently active child to the least recent, so its front is the
  // active one.
  return order_.empty() ? nullptr : order_.front();
}

// Makes `order` the new activation order and tells the windows concerned. The parameter is a copy,
// so it stays unchanged if a procedure alters order_ while messages are being sent.
void HeadlessMdi::activateOrder(std::vector<ui::Window*> order) {
  // Must be read before order_ is replaced, since activeChild() takes its answer from there.
  ui::Window* old = activeChild();
  {
    std::lock_guard lock(adapter_.mutex());
    order_ = order;
  }
  ui::Window* now = order.empty() ? nullptr : order.front();
  if (!ui::SendActivationChange(old, now)) return;
  if (now) {
    // The window gets the focus before WM_SETFOCUS is sent, so a procedure that passes the focus
    // on to one of its controls is not overruled afterwards.
    adapter_.setFocus(now, nullptr);
    now->send(ui::WM_SETFOCUS);
  }
}

// Moves the child to the front and keeps the others in sequence: activating C in {A, B, C} gives
// {C, A, B}. A pointer that is not in the order, such as a child still handling WM_CREATE, is
// ignored.
void HeadlessMdi::activate(ui::Window* child) {
  std::vector<ui::Window*> order = children();
  auto it = std::find(order.begin(), order.end(), child);
  if (it == order.end()) return;
  order.erase(it);
  order.insert(order.begin(), child);
  activateOrder(order);
}

void HeadlessMdi::next(bool previous) {
  std::vector<ui::Window*> order = children();
  // With no child or just one there is nothing to switch to, so no messages are sent.
  if (order.size() < 2) return;
  ui::MdiNext(order, previous);
  activateOrder(order);
}

// Leaves a record for a test to check; the children keep their places.
void HeadlessMdi::tile() { adapter_.record("mdi tile"); }
void HeadlessMdi::cascade() {
  adapter_.record("mdi cascade");
  // The least recently active child first: the active one ends on top.
  std::vector<ui::Window*> order = children();
  std::reverse(order.begin(), order.end());
  const std::vector<ui::Rect> places = ui::CascadePlaces(area_, order.size(), kCascadeStep);
  for (size_t i = 0; i < order.size(); ++i)
    static_cast<HeadlessChild*>(order[i])->setPlace(places[i]);
}
void HeadlessMdi::arrangeIcons() { adapter_.record("mdi arrange"); }

// Takes a child down in a fixed sequence: mark it abandoned, send WM_DESTROY, set destroyed,
// remove it from both lists, hand the object to the adapter, then activate the next child. The
// target is looked up in children_, so an unknown pointer or a child already destroyed does
// nothing.
void HeadlessMdi::destroyChild(ui::Window* child) {
  HeadlessChild* target = nullptr;
  {
    std::lock_guard lock(adapter_.mutex());
    for (const auto& c : children_)
      if (c.get() == child && !c->isDestroyed()) target = c.get();
  }
  if (!target) return;
  target->markAbandoned();
  target->send(ui::WM_DESTROY);
  // Set after WM_DESTROY, because send() returns 0 without calling the procedure once this flag is
  // on.
  target->life()->destroyed = true;
  adapter_.record("destroy " + target->className());
  std::vector<ui::Window*> order;
  std::unique_ptr<HeadlessChild> owned;
  bool wasActive = false;
  {
    std::lock_guard lock(adapter_.mutex());
    // Has to be worked out before the erase, which puts another child at the front.
    wasActive = !order_.empty() && order_.front() == target;
    std::erase(order_, target);
    order = order_;
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const auto& c) { return c.get() == target; });
    owned = std::move(*it);
    children_.erase(it);
    if (adapter_.focusWindow() == target) adapter_.setFocus(nullptr, nullptr);
  }
  // The adapter takes ownership instead of the object ending here: destroyChild() may have been
  // called from this child's own send(), which still reads life_ after its procedure returns.
  adapter_.keep(std::move(owned));
  // When the last child goes, no window is left to activate, so the frame is told with a
  // WM_MDIACTIVATE whose parameters are both 0.
  if (wasActive && order.empty())
    if (ui::Window* frame = adapter_.frame()) frame->send(ui::WM_MDIACTIVATE, 0, 0);
  if (wasActive && !order.empty()) {
    {
      std::lock_guard lock(adapter_.mutex());
      // After the erase the next child is already at the front, so activateOrder() would find the
      // same window as old and new. Emptying order_ makes the old one null: with {B, A} and B
      // destroyed, the change runs from null to A.
      order_.clear();
    }
    activateOrder(order);
  }
}

// Returns a copy in activation order, so HeadlessFrame::destroy() can walk it while destroyChild()
// shortens the real list.
std::vector<ui::Window*> HeadlessMdi::children() const {
  std::lock_guard lock(adapter_.mutex());
  return order_;
}

std::vector<ui::Window*> HeadlessMdi::creationOrder() const {
  std::lock_guard lock(adapter_.mutex());
  std::vector<ui::Window*> out;
  for (const auto& c : children_) out.push_back(c.get());
  return out;
}

// The index counts in creation order, not activation order, so a child's number does not change
// when another is activated. Past the end the result is null.
HeadlessChild* HeadlessMdi::child(size_t index) const {
  std::lock_guard lock(adapter_.mutex());
  return index < children_.size() ? children_[index].get() : nullptr;
}

// ---- Frame ------------------------------------------------------------------------------------

HeadlessFrame::HeadlessFrame(HeadlessAdapter& adapter, const ui::FrameSpec& spec)
    : WindowBase(adapter, spec.className), spec_(spec), mdi_(adapter), rect_(spec.rect) {
  caption_ = spec.title;
  // The client area is the frame's rectangle less 16 in width and 58 in height, never below 0: 640
  // x 480 gives 624 x 422. setRestoredRect() repeats this sum, so the two must change together.
  client_ = {std::max(spec.rect.width - 16, 0), std::max(spec.rect.height - 58, 0)};
  // Builds the enabled state per command. A command found in several popups has one entry, and the
  // last item read decides its starting state.
  if (spec.menu)
    for (const auto& popup : spec.menu->popups)
      for (const auto& item : popup.items)
        if (!(item.flags & ui::MF_SEPARATOR)) menu_[item.command] = !(item.flags & ui::MF_GRAYED);
  if (spec.toolbar)
    for (const auto& b : spec.toolbar->buttons)
      if (b.image >= 0) buttons_[b.command] = b.enabled;
}

// Calls the frame procedure under the guard and then, if the result is 0, does the default work
// for WM_CLOSE and WM_COMMAND. A nonzero result means the procedure dealt with the message itself.
intptr_t HeadlessFrame::send(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (life_->destroyed) return 0;
  CallGuard guard(*life_);
  if (!guard) return 0;
  const intptr_t result = spec_.proc ? spec_.proc(this, message, wParam, lParam) : 0;
  // The procedure may have destroyed the frame; then no default work may follow.
  if (life_->destroyed) return result;
  if (message == ui::WM_CLOSE && result == 0) destroy();
  if (message == ui::WM_COMMAND && result == 0) {
    // Default frame processing: commands of the Window menu's list activate that child.
    const int id = static_cast<int>(wParam);
    // The offset from firstChildCommand is the child's creation index: with a first command of
    // 500, id 502 activates the third child. An offset past the last child gives null and does
    // nothing.
    if (id >= spec_.firstChildCommand) {
      if (HeadlessChild* c = mdi_.child(static_cast<size_t>(id - spec_.firstChildCommand)))
        mdi_.activate(c);
    }
  }
  return result;
}

void HeadlessFrame::close() { send(ui::WM_CLOSE); }

void HeadlessFrame::destroy() {
  if (life_->destroyed) return;
  // The children go first, so each gets its WM_DESTROY while the frame can still receive messages,
  // including the WM_MDIACTIVATE that follows the last active child.
  for (ui::Window* c : mdi_.children()) mdi_.destroyChild(c);
  send(ui::WM_DESTROY);
  life_->destroyed = true;
  life_->adapter->record("destroy " + spec_.className);
}

void HeadlessFrame::enableMenuItem(int command, bool enabled) {
  CallGuard g(*life_);
  if (!g) return;
  // A command that is not in the menu is ignored, not added, so it goes on reading as disabled.
  if (auto it = menu_.find(command); it != menu_.end()) it->second = enabled;
}
bool HeadlessFrame::isMenuItemEnabled(int command) const {
  CallGuard g(*life_);
  auto it = menu_.find(command);
  return g && it != menu_.end() && it->second;
}
void HeadlessFrame::enableButton(int command, bool enabled) {
  CallGuard g(*life_);
  if (!g) return;
  if (auto it = buttons_.find(command); it != buttons_.end()) it->second = enabled;
}
bool HeadlessFrame::isButtonEnabled(int command) const {
  CallGuard g(*life_);
  auto it = buttons_.find(command);
  return g && it != buttons_.end() && it->second;
}
ui::Rect HeadlessFrame::restoredRect() const {
  CallGuard g(*life_);
  return g ? rect_ : ui::Rect{};
}
void HeadlessFrame::setRestoredRect(const ui::Rect& rect) {
  {
    CallGuard g(*life_);
    if (!g) return;
    rect_ = rect;
  }
  // Called after the guard's block has ended; it derives the client size from the new rectangle
  // and sends WM_SIZE, whatever maximized_ says.
  resize(std::max(rect.width - 16, 0), std::max(rect.height - 58, 0));
}
void HeadlessFrame::setMaximized(bool maximized) {
  CallGuard g(*life_);
  if (g) maximized_ = maximized;
}

void HeadlessFrame::show() {
  {
    CallGuard g(*life_);
    if (!g) return;
    shown_ = true;
    if (painted_) return;
    // Set before the message goes out, so a procedure that calls show() while painting does not
    // cause a second WM_PAINT. Later calls to show() send nothing.
    painted_ = true;
  }
  send(ui::WM_PAINT);
}

// Looks for the first accelerator with this key and exactly these modifiers: Ctrl+Shift with a key
// does not match an entry for Ctrl alone. The result says whether the key was taken, not whether a
// command was sent.
bool HeadlessFrame::pressKey(uint8_t modifiers, uint16_t key) {
  if (!spec_.accelerators) return false;
  const uint8_t mods = modifiers & (ui::FCONTROL | ui::FALT | ui::FSHIFT);
  for (const auto& a : spec_.accelerators->entries) {
    if (a.key == key && (a.flags & (ui::FCONTROL | ui::FALT | ui::FSHIFT)) == mods) {
      // The key is taken; a command whose menu item is grayed is not sent.
      auto item = menu_.find(a.command);
      // A command without a menu item has no state that could block it, so it is sent.
      if (item == menu_.end() || item->second)
        send(ui::WM_COMMAND, ui::AcceleratorCommand(a.command));
      return true;
    }
  }
  return false;
}

bool HeadlessFrame::chooseMenu(int command) {
  if (!isMenuItemEnabled(command)) return false;
  send(ui::WM_COMMAND, static_cast<uintptr_t>(command));
  return true;
}

bool HeadlessFrame::clickButton(int command) {
  // Goes by the button's own state; graying the menu item of the same command does not stop the
  // button.
  if (!isButtonEnabled(command)) return false;
  send(ui::WM_COMMAND, static_cast<uintptr_t>(command));
  return true;
}

// ---- Dialogs from templates -------------------------------------------------------------------

TemplateDialog::TemplateDialog(HeadlessAdapter& adapter, const ui::DialogTemplate& templ,
                               ui::DialogProc proc, intptr_t param, ui::Window* owner, bool modal)
    : WindowBase(adapter, templ.name),
      templ_(templ),
      proc_(proc),
      param_(param),
      owner_(owner),
      modal_(modal) {
  caption_ = templ.caption ? templ.caption : "";
  // Turns template units into pixels, multiplying before the integer division: 200 x 100 becomes
  // 300 x 162, as 1300 / 8 is cut to 162.
  client_ = {templ.cx * 3 / 2, templ.cy * 13 / 8};
  for (const auto& c : templ.controls) {
    // States are added in template order; click() depends on this when it uses an index found in
    // templ_ to address controls_.
    ControlState& s = controls_.add(c.id, c.kind, c.style);
    s.text = c.text ? c.text : "";
    s.enabled = !(c.style & ui::kDisabled);
    s.visible = !(c.style & ui::kHidden);
    if (s.kind == ui::ControlKind::Edit && (s.style & ui::kMultiline))
      s.scriptBox = std::make_unique<HeadlessScriptBox>(&s.text);
  }
}

// Once end() has been called, messages no longer reach the procedure and the result is 0.
intptr_t TemplateDialog::send(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  CallGuard guard(*life_);
  if (!guard || ended_ || !proc_) return 0;
  return proc_(this, message, wParam, lParam);
}

bool TemplateDialog::isChecked(int control) const {
  CallGuard g(*life_);
  return g && controls_.isChecked(control);
}
void TemplateDialog::setChecked(int control, bool checked) {
  CallGuard g(*life_);
  if (g) controls_.setChecked(control, checked);
}
std::string TemplateDialog::text(int control) const {
  CallGuard g(*life_);
  return g ? controls_.text(control) : std::string();
}
void TemplateDialog::setText(int control, std::string_view text) {
  CallGuard g(*life_);
  ControlState* s = g ? controls_.find(control) : nullptr;
  if (!s) return;
  // Sets the text as the program would: the limit from setTextLimit() is not applied and no
  // EN_CHANGE is sent, unlike type().
  s->text = text;
  life_->adapter->record("text " + life_->name + "." + std::to_string(control) + ": " + s->text);
}
void TemplateDialog::enable(int control, bool enabled) {
  CallGuard g(*life_);
  if (g) controls_.enable(control, enabled);
}
bool TemplateDialog::isEnabled(int control) const {
  CallGuard g(*life_);
  return g && controls_.isEnabled(control);
}
void TemplateDialog::show(int control, bool visible) {
  CallGuard g(*life_);
  if (g) controls_.show(control, visible);
}
bool TemplateDialog::isVisible(int control) const {
  CallGuard g(*life_);
  return g && controls_.isVisible(control);
}
void TemplateDialog::addItem(int control, std::string_view text) {
  CallGuard g(*life_);
  if (g) controls_.addItem(control, text);
}
void TemplateDialog::clearItems(int control) {
  CallGuard g(*life_);
  if (g) controls_.clearItems(control);
}
int TemplateDialog::itemCount(int control) const {
  CallGuard g(*life_);
  return g ? controls_.itemCount(control) : 0;
}
std::string TemplateDialog::itemText(int control, int index) const {
  CallGuard g(*life_);
  return g ? controls_.itemText(control, index) : std::string();
}
int TemplateDialog::selection(int control) const {
  CallGuard g(*life_);
  return g ? controls_.selection(control) : -1;
}
void TemplateDialog::setSelection(int control, int index) {
  CallGuard g(*life_);
  if (g) controls_.setSelection(control, index);
}

void TemplateDialog::end(intptr_t result) {
  {
    CallGuard g(*life_);
    // The first call decides the result; a later one changes nothing and does not inform the
    // adapter again.
    if (!g || ended_) return;
    ended_ = true;
    result_ = result;
    life_->abandoned = true;
  }
  life_->adapter->record("end " + life_->name + " " + std::to_string(result));
  life_->adapter->dialogEnded(this);
}

void TemplateDialog::setControlFocus(int control) {
  CallGuard g(*life_);
  if (!g) return;
  // Template controls are numbered states, not control objects, so the adapter is given the dialog
  // with a null control and the number is kept here.
  focusControl_ = control;
  life_->adapter->setFocus(this, nullptr);
}

ui::ScriptBox* TemplateDialog::scriptBox(int control) {
  CallGuard g(*life_);
  ControlState* s = g ? controls_.find(control) : nullptr;
  // Null for an unknown number and for a control that is not a multi-line edit. The box belongs to
  // the control's state, so the caller must not delete it.
  return s ? s->scriptBox.get() : nullptr;
}

// Acts as a user's click: changes the check state first, then sends BN_CLICKED after the guard's
// block, so the procedure reads the new state. Hidden or disabled controls and kinds that are not
// buttons return false and send nothing.
bool TemplateDialog::click(int control) {
  size_t index = ui::FindControl(templ_, control);
  {
    CallGuard g(*life_);
    if (!g || ended_ || index >= controls_.size()) return false;
    ControlState& s = controls_.at(index);
    if (!s.enabled || !s.visible) return false;
    if (s.kind == ui::ControlKind::CheckBox) {
      s.checked = !s.checked;
    } else if (s.kind == ui::ControlKind::RadioButton) {
      auto [first, last] = ui::RadioGroupOf(templ_, index);
      // The range excludes `last`: for a group from 3 to 6, a click on index 4 clears 3, 4 and 5
      // and then checks 4, leaving one button checked.
      for (size_t i = first; i < last; ++i) controls_.at(i).checked = false;
      s.checked = true;
    } else if (s.kind != ui::ControlKind::PushButton) {
      return false;
    }
  }
  send(ui::WM_COMMAND, ui::MakeCommand(static_cast<uint16_t>(control), ui::BN_CLICKED));
  return true;
}

void TemplateDialog::setTextLimit(int control, int limit) {
  CallGuard g(*life_);
  if (ControlState* s = g ? controls_.find(control) : nullptr) s->textLimit = limit;
}

// Replaces the whole text instead of adding to it, as if the user had retyped the field. EN_CHANGE
// follows for edit controls, once the new text is in place.
void TemplateDialog::type(int control, std::string_view text) {
  bool isEdit = false;
  {
    CallGuard g(*life_);
    ControlState* s = g ? controls_.find(control) : nullptr;
    if (!s || !s->enabled || ended_) return;
    s->text = text;
    // A limit of 0 or less means no limit. The cut counts bytes: with a limit of 4, "abcdef"
    // becomes "abcd".
    if (s->textLimit > 0 && s->text.size() > static_cast<size_t>(s->textLimit))
      s->text.resize(static_cast<size_t>(s->textLimit));
    isEdit = s->kind == ui::ControlKind::Edit;
  }
  if (isEdit) send(ui::WM_COMMAND, ui::MakeCommand(static_cast<uint16_t>(control), ui::EN_CHANGE));
}

void TemplateDialog::chooseItem(int control, int index) {
  // The selection is set before the message, so the procedure can read the new choice. The message
  // is sent even if the index selects nothing.
  setSelection(control, index);
  send(ui::WM_COMMAND, ui::MakeCommand(static_cast<uint16_t>(control), 1));
}

void TemplateDialog::doubleClickItem(int control, int index) {
  chooseItem(control, index);
  // The double click comes after the selection message. If the procedure ends the dialog on the
  // first message, send() drops this one.
  send(ui::WM_COMMAND, ui::MakeCommand(static_cast<uint16_t>(control), ui::LBN_DBLCLK));
}

}  // namespace lyr::headless
