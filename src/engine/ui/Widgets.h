#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Event.h"

namespace engine::ui {

// Something drawn: a colour, and whether it catches the pointer. A raycast target hides whatever
// is drawn under it from the pointer, even where it is transparent.
class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;

  // The colour to draw with: `color` with its alpha multiplied by the animations above it.
  Color drawnColor() const;
};

enum class TextAlign : std::uint8_t { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class Label : public Graphic {
 public:
  explicit Label(std::string initialText = {}, float size = 32.f, TextAlign alignment = TextAlign::Center);

  // The small fields first, in the room the graphic leaves after its own: every tile of a board
  // has a label (88 bytes in all).
  bool wrap = true;  // break lines at the rectangle's width; otherwise text may run past it
  TextAlign align;
  float fontSize;  // canvas pixels
  std::string text;
};

enum class FillDirection { None, LeftToRight, RightToLeft, BottomToTop, TopToBottom, Radial };

class Image : public Graphic {
 public:
  explicit Image(Color tint = Color::white(), std::string spriteName = {});

  std::string sprite;  // a name the front end resolves; empty draws a plain rectangle of `color`
  FillDirection fillDirection = FillDirection::None;

  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float amount);  // clamped to 0..1
  // The area of the drawn rectangle a linear fill covers (the whole rectangle for None and Radial,
  // whose shape the front end draws from fillAmount).
  Box filledBox() const;

 private:
  float fillAmount_ = 1.f;
};

// A widget the pointer can use. It takes input only when interactable, enabled, on an active object
// that is not being destroyed, and with no animation above it on its way out.
class Selectable : public Component {
 public:
  bool interactable = true;
  bool isInteractable() const;

  // Pointer events, in canvas pixels of the widget's canvas; sent by the pointer dispatch.
  virtual void pointerDown(Vec2 /*canvasPoint*/) {}
  virtual void pointerDrag(Vec2 /*canvasPoint*/) {}
  // Released over the widget it was pressed on.
  virtual void pointerClick() {}
  // The pointer was pressed somewhere else after this widget had been pressed.
  virtual void deselected() {}
};

// How a button reads among the others, for the front end to dress: the primary one moves the
// player on (play, continue, retry); Default is drawn as Secondary.
enum class ButtonStyle { Default, Primary, Secondary };

class Button : public Selectable {
 public:
  ButtonStyle style = ButtonStyle::Default;
  // The scene's way back (a pause or close button): what the platform's back key presses.
  bool backAction = false;

  Event<>::Id addClickHandler(Event<>::Handler handler) { return clicked_.add(std::move(handler)); }
  bool removeClickHandler(Event<>::Id id) { return clicked_.remove(id); }
  void clearClickHandlers() { clicked_.clear(); }
  std::size_t clickHandlerCount() const { return clicked_.size(); }

  // Runs the click handlers when the button takes input; true when it did.
  bool click();
  std::size_t clickCount() const { return clicks_; }

  void pointerClick() override { click(); }

 private:
  Event<> clicked_;
  std::size_t clicks_ = 0;
};

// A value between min and max, with a handle that follows it from the left edge (min) to the right
// edge (max) of the slider: the handle's anchors are set to the normalised value horizontally, so
// its Rect, drawn rectangle and local x all follow. An optional fill image shows the value as its
// fill amount.
class Slider : public Selectable {
 public:
  Slider(float min = 0.f, float max = 1.f, float value = 0.f, bool wholeNumbers = false);

  float value() const { return value_; }
  // Clamped to min..max (and rounded when wholeNumbers); the handlers run when the value changed.
  void setValue(float value);
  void setValueWithoutNotify(float value);
  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  // The range is kept ordered (a max below min moves min down, and the other way round), and the
  // value is clamped into it; the handlers run when that changed it.
  void setMinValue(float min);
  void setMaxValue(float max);
  bool wholeNumbers() const { return whole_; }
  void setWholeNumbers(bool whole);
  // The value as a fraction 0..1 of the range (0 when the range is empty).
  float normalizedValue() const;
  void setNormalizedValue(float fraction);

  Event<float>::Id addValueChangedHandler(Event<float>::Handler handler) { return changed_.add(std::move(handler)); }
  bool removeValueChangedHandler(Event<float>::Id id) { return changed_.remove(id); }
  void clearValueChangedHandlers() { changed_.clear(); }

  void setHandle(Rect* handle);
  Rect* handle() const { return handle_.get(); }
  void setFill(Image* fill);
  Image* fill() const { return fill_.get(); }

  // The pointer sets the value from its x over the slider's drawn rectangle, when pressed and
  // while dragging.
  void pointerDown(Vec2 canvasPoint) override { setValueFromPoint(canvasPoint); }
  void pointerDrag(Vec2 canvasPoint) override { setValueFromPoint(canvasPoint); }
  void setValueFromPoint(Vec2 canvasPoint);

 protected:
  void awake() override { refreshHandleAndFill(); }

 private:
  void apply(float value, bool notify);
  void refreshHandleAndFill();

  float min_;
  float max_;
  float value_;
  bool whole_;
  Event<float> changed_;
  Ref<Rect> handle_;
  Ref<Image> fill_;
};

class Toggle;

// Toggles of which at most one is on; with allowSwitchOff false, exactly one is on once the group
// has started (the first member is switched on if none is), and the on toggle cannot be switched
// off other than by switching another one on.
class ToggleGroup : public Component {
 public:
  explicit ToggleGroup(bool switchOffAllowed = false) : allowSwitchOff(switchOffAllowed) {}
  bool allowSwitchOff;

  std::vector<Toggle*> members() const;
  Toggle* firstOn() const;
  bool anyOn() const { return firstOn() != nullptr; }

 protected:
  void start() override;

 private:
  friend class Toggle;
  void join(Toggle& t);
  void leave(Toggle& t);
  void switchedOn(Toggle& t);  // turns the others off

  std::vector<Ref<Toggle>> members_;
};

class Toggle : public Selectable {
 public:
  explicit Toggle(bool isOn = false) : isOn_(isOn) {}

  bool isOn() const { return isOn_; }
  // Handlers run when the state changed. Switching off the on toggle of a group that allows no
  // switching off is refused.
  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on);
  // Flips the state, when the toggle takes input; true when it changed.
  bool toggle();

  void setGroup(ToggleGroup* group);
  ToggleGroup* group() const { return group_.get(); }

  Event<bool>::Id addValueChangedHandler(Event<bool>::Handler handler) { return changed_.add(std::move(handler)); }
  bool removeValueChangedHandler(Event<bool>::Id id) { return changed_.remove(id); }
  void clearValueChangedHandlers() { changed_.clear(); }

  void pointerClick() override { toggle(); }

 protected:
  void onDestroy() override;

 private:
  friend class ToggleGroup;
  void apply(bool on, bool notify, bool byGroup = false);

  bool isOn_;
  Ref<ToggleGroup> group_;
  Event<bool> changed_;
};

// A line of text the player types. The front end sends typed text and edits here; every change of
// the text runs the change handlers, and ending the edit (submit, or pressing elsewhere) runs the
// end-edit handlers with the final text.
class InputField : public Selectable {
 public:
  explicit InputField(std::string text = {}, std::size_t characterLimit = 0);

  const std::string& text() const { return text_; }
  // Cut to the character limit; the change handlers run when the text changed.
  void setText(std::string text);
  void setTextWithoutNotify(std::string text);
  // 0: no limit. Counted in characters (UTF-8 code points), not bytes.
  std::size_t characterLimit() const { return limit_; }
  void setCharacterLimit(std::size_t limit);
  std::string placeholder;

  // Player edits, at the end of the text: refused (false) when the field takes no input, or when
  // nothing would change. They do not need the focus: the front end sends typing to the focused field,
  // and tests may type into any field.
  bool typeText(std::string_view typed);
  bool backspace();

  bool focused() const { return focused_; }
  // Starts editing, when the field takes input.
  bool focus();
  // Ends editing and runs the end-edit handlers; false when the field was not being edited.
  bool endEdit();

  Event<const std::string&>::Id addChangedHandler(Event<const std::string&>::Handler h) { return changed_.add(std::move(h)); }
  bool removeChangedHandler(Event<const std::string&>::Id id) { return changed_.remove(id); }
  Event<const std::string&>::Id addEndEditHandler(Event<const std::string&>::Handler h) { return endEdit_.add(std::move(h)); }
  bool removeEndEditHandler(Event<const std::string&>::Id id) { return endEdit_.remove(id); }

  void pointerClick() override { focus(); }
  void deselected() override { endEdit(); }

 protected:
  // Deactivation drops the focus without running handlers: it may be a scene being torn down.
  void onDisable() override { focused_ = false; }

 private:
  void apply(std::string text, bool notify);

  std::string text_;
  std::size_t limit_;
  bool focused_ = false;
  Event<const std::string&> changed_;
  Event<const std::string&> endEdit_;
};

// A panel: an object with a background Image (added on awake when missing) that groups widgets.
class Panel : public Component {
 public:
  Image* background() const { return gameObject().getComponent<Image>(); }

  // Every T on the panel and under it, inactive objects included, in hierarchy order.
  template <class T>
  std::vector<T*> widgets() const {
    return gameObject().getComponentsInChildren<T>(true);
  }
  // The first T under the panel on an object of that name (inactive objects included).
  template <class T>
  T* widget(std::string_view objectName) const {
    for (T* t : widgets<T>())
      if (t->gameObject().name() == objectName) return t;
    return nullptr;
  }

 protected:
  void awake() override;
};

// Number of UTF-8 code points in text.
std::size_t utf8Length(std::string_view text);

}  // namespace engine::ui
