/*
 * Carries out the behaviour of the drawn elements and of the widgets a player works. Slider,
 * Toggle and InputField each send state changes through their own apply(), which stores the
 * accepted value before running change handlers, so a handler reads the new state. Clicks, drags
 * and typing ask isInteractable() first, while the plain setters also work on a widget that takes
 * no input. Drawn alpha and input both depend on the animations of the object and its ancestors.
 */
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/UiAnimation.h"

namespace engine::ui {
namespace {

// UTF-8 continuation bytes have the top bits 10. In é (C3 A9), C3 masks to C0 and counts as a
// character, while A9 masks to 80 and does not.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

// The text cut after `limit` code points (0: no limit).
std::string truncateUtf8(std::string text, std::size_t limit) {
  if (limit == 0) return text;
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isContinuationByte(text[i])) continue;
    // Tested only on a byte that begins a code point, so the cut never splits one. With limit 2,
    // "aéb" is cut at byte 3, leaving "aé".
    if (count == limit) {
      text.resize(i);
      break;
    }
    ++count;
  }
  return text;
}

}  // namespace

std::size_t utf8Length(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return !isContinuationByte(c); }));
}

// --- drawn elements -----------------------------------------------------------------------------

Color Graphic::drawnColor() const {
  Color c = color;
  c.a *= effectiveAlpha(gameObject());
  return c;
}

Label::Label(std::string initialText, float size, TextAlign alignment)
    : align(alignment), fontSize(size), text(std::move(initialText)) {
  raycastTarget = false;  // text over a button must not take the button's clicks
}

Image::Image(Color tint, std::string spriteName) : sprite(std::move(spriteName)) { color = tint; }

void Image::setFillAmount(float amount) {
  // NaN is tested apart because std::clamp would let it through.
  fillAmount_ = std::isnan(amount) ? 0.f : std::clamp(amount, 0.f, 1.f);
}

Box Image::filledBox() const {
  const Rect* r = getComponent<Rect>();
  if (!r) return {};
  Box b = r->drawnBox();
  const float f = fillAmount_;
  switch (fillDirection) {
    case FillDirection::LeftToRight: b.size.x *= f; break;
    case FillDirection::RightToLeft:
      // The start moves while size.x is still the full width, which keeps the right edge in place:
      // a width of 200 at 0.25 moves min.x by 150 and leaves 50.
      b.min.x += b.size.x * (1.f - f);
      b.size.x *= f;
      break;
    case FillDirection::BottomToTop: b.size.y *= f; break;
    case FillDirection::TopToBottom:
      b.min.y += b.size.y * (1.f - f);
      b.size.y *= f;
      break;
    case FillDirection::None:
    case FillDirection::Radial: break;
  }
  return b;
}

// --- Selectable and Button ----------------------------------------------------------------------

bool Selectable::isInteractable() const {
  if (!interactable || !isActiveAndEnabled()) return false;
  // A destroy request on an ancestor blocks the widget as well.
  for (const GameObject* o = &gameObject(); o != nullptr; o = o->parent())
    if (o->destroyRequested()) return false;
  return acceptsInputInHierarchy(gameObject());
}

bool Button::click() {
  if (!isInteractable()) return false;
  // Counted before the handlers run, so clickCount() read inside one includes this click.
  ++clicks_;
  clicked_.invoke();
  return true;
}

// --- Slider -------------------------------------------------------------------------------------

Slider::Slider(float min, float max, float value, bool wholeNumbers)
    : min_(min), max_(std::max(min, max)), value_(min), whole_(wholeNumbers) {
  // value_ already holds min, which is what remains if the initial value is NaN.
  apply(value, false);
}

void Slider::setValue(float value) { apply(value, true); }
void Slider::setValueWithoutNotify(float value) { apply(value, false); }

void Slider::setMinValue(float min) {
  min_ = min;
  // The range must be in order before apply(), since std::clamp needs low <= high. Raising min to
  // 5 on 0..1 gives 5..5 and the value 5.
  max_ = std::max(max_, min_);
  apply(value_, true);
}

void Slider::setMaxValue(float max) {
  max_ = max;
  min_ = std::min(min_, max_);
  apply(value_, true);
}

void Slider::setWholeNumbers(bool whole) {
  whole_ = whole;
  apply(value_, true);
}

// Without the test an empty range would divide zero by zero and pass NaN on to the handle's
// anchors.
float Slider::normalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.f; }

void Slider::setNormalizedValue(float fraction) {
  if (std::isnan(fraction)) return;
  apply(min_ + std::clamp(fraction, 0.f, 1.f) * (max_ - min_), true);
}

void Slider::setValueFromPoint(Vec2 canvasPoint) {
  if (!isInteractable()) return;
  const Rect* r = getComponent<Rect>();
  if (!r) return;
  const Box b = r->drawnBox();
  if (b.size.x <= 0.f) return;
  // On a slider 200 wide starting at x 100, a pointer at 150 gives 0.25. A pointer beyond either
  // edge is held to that end by setNormalizedValue().
  setNormalizedValue((canvasPoint.x - b.min.x) / b.size.x);
}

void Slider::setHandle(Rect* handle) {
  handle_ = handle;
  refreshHandleAndFill();
}

void Slider::setFill(Image* fill) {
  fill_ = fill;
  refreshHandleAndFill();
}

void Slider::apply(float value, bool notify) {
  if (std::isnan(value)) return;
  // Rounded before clamping, so rounding cannot carry the value out of the range.
  if (whole_) value = std::round(value);
  value = std::clamp(value, min_, max_);
  const bool changed = value != value_;
  value_ = value;
  // Needed even when the value stays the same, because the range may have moved: 5 sits at 0.5 of
  // 0..10 but at 0.25 of 0..20.
  refreshHandleAndFill();
  if (changed && notify) changed_.invoke(value_);
}

void Slider::refreshHandleAndFill() {
  const float n = normalizedValue();
  if (Rect* h = handle_.get()) {
    h->anchorMin.x = n;
    h->anchorMax.x = n;
    h->syncTransform();
  }
  if (Image* f = fill_.get()) f->setFillAmount(n);
}

// --- Toggle and ToggleGroup ---------------------------------------------------------------------

std::vector<Toggle*> ToggleGroup::members() const {
  std::vector<Toggle*> out;
  for (const Ref<Toggle>& m : members_)
    if (Toggle* t = m.get()) out.push_back(t);
  return out;
}

Toggle* ToggleGroup::firstOn() const {
  for (Toggle* t : members())
    if (t->isOn()) return t;
  return nullptr;
}

void ToggleGroup::start() {
  if (allowSwitchOff || anyOn()) return;
  const auto all = members();
  // Goes through apply() so that the change handlers hear of the switch.
  if (!all.empty()) all.front()->apply(true, true);
}

void ToggleGroup::join(Toggle& t) {
  std::erase_if(members_, [](const Ref<Toggle>& m) { return !m; });
  members_.emplace_back(&t);
}

void ToggleGroup::leave(Toggle& t) {
  std::erase_if(members_, [&t](const Ref<Toggle>& m) { return !m || m.get() == &t; });
}

void ToggleGroup::switchedOn(Toggle& on) {
  // Walks the copy that members() returns, so handlers may change the membership meanwhile.
  // byGroup gets past the refusal in apply(), and the toggles switched off notify even when `on`
  // was set without notifying.
  for (Toggle* t : members())
    if (t != &on && t->isOn()) t->apply(false, true, true);
}

void Toggle::setIsOn(bool on) { apply(on, true); }
void Toggle::setIsOnWithoutNotify(bool on) { apply(on, false); }

bool Toggle::toggle() {
  if (!isInteractable()) return false;
  // Compared afterwards because apply() may refuse to switch off.
  const bool before = isOn_;
  setIsOn(!isOn_);
  return isOn_ != before;
}

void Toggle::apply(bool on, bool notify, bool byGroup) {
  if (on == isOn_) return;
  ToggleGroup* g = group_.get();
  if (!on && !byGroup && g && !g->allowSwitchOff) return;
  // Stored before the group reacts: the others' handlers already find this toggle on, and its own
  // run last, once the others have been told to go off.
  isOn_ = on;
  if (on && g) g->switchedOn(*this);
  if (notify) changed_.invoke(isOn_);
}

void Toggle::setGroup(ToggleGroup* group) {
  if (group_.get() == group) return;
  if (ToggleGroup* old = group_.get()) old->leave(*this);
  group_ = group;
  if (!group) return;
  group->join(*this);
  // A toggle that joins while on wins over the member that was on.
  if (isOn_) group->switchedOn(*this);
}

void Toggle::onDestroy() {
  if (ToggleGroup* g = group_.get()) g->leave(*this);
}

// --- InputField ---------------------------------------------------------------------------------

InputField::InputField(std::string text, std::size_t characterLimit)
    : text_(truncateUtf8(std::move(text), characterLimit)), limit_(characterLimit) {}

void InputField::setText(std::string text) { apply(std::move(text), true); }
void InputField::setTextWithoutNotify(std::string text) { apply(std::move(text), false); }

// Lowering the limit can shorten the text and notify; raising it does not bring back what was cut.
void InputField::setCharacterLimit(std::size_t limit) {
  limit_ = limit;
  apply(text_, true);
}

void InputField::apply(std::string text, bool notify) {
  // Cut before comparing, so typing "d" into a full "abc" with limit 3 changes nothing, runs no
  // handler and makes typeText() return false.
  text = truncateUtf8(std::move(text), limit_);
  if (text == text_) return;
  text_ = std::move(text);
  if (notify) changed_.invoke(text_);
}

bool InputField::typeText(std::string_view typed) {
  if (!isInteractable() || typed.empty()) return false;
  const std::string before = text_;
  apply(text_ + std::string(typed), true);
  return text_ != before;
}

bool InputField::backspace() {
  if (!isInteractable() || text_.empty()) return false;
  // Removes one whole code point: trailing continuation bytes first, then the byte that leads
  // them. For é that is A9, then C3.
  std::string shorter = text_;
  while (!shorter.empty() && isContinuationByte(shorter.back())) shorter.pop_back();
  if (!shorter.empty()) shorter.pop_back();
  apply(std::move(shorter), true);
  return true;
}

bool InputField::focus() {
  if (!isInteractable()) return false;
  focused_ = true;
  return true;
}

bool InputField::endEdit() {
  if (!focused_) return false;
  // Cleared before the handlers run, so a nested endEdit() does nothing and a handler may focus
  // the field again.
  focused_ = false;
  endEdit_.invoke(text_);
  return true;
}

// --- Panel --------------------------------------------------------------------------------------

void Panel::awake() {
  // An Image already on the object is kept as it is. An added one is a raycast target by default,
  // so it hides what is drawn under the panel from the pointer.
  if (!gameObject().getComponent<Image>()) gameObject().addComponent<Image>();
}

}  // namespace engine::ui
