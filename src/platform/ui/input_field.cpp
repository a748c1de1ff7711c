// InputField: filtering, editing keys and the caret.
#include "platform/ui/input_field.hpp"

#include "platform/core/world.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_service.hpp"

#include <array>
#include <cmath>

namespace rf {

namespace {

// Keeps the text of a one-line entry and applies typing and editing keys to it. Typing and
// Backspace each build the whole new text and pass it to setText, so filtering, redrawing and
// notifying happen on one path. The focus is not stored here but asked of UiService, and the caret
// follows from that and the clock.
bool esContinuacion(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::span<const char* const> enumNames(InputField::ContentType) {
  static constexpr std::array<const char*, 2> names{"Standard", "IPv4"};
  return names;
}

void InputField::describe(TypeBuilder<InputField>& b) {
  b.inherit<Selectable>()
      .field("textComponent", &InputField::textComponent)
      .field("contentType", &InputField::contentType)
      .field("characterLimit", &InputField::characterLimit)
      .field("text", &InputField::text_)
      .field("onValueChanged", &InputField::onValueChanged)
      .field("onSubmit", &InputField::onSubmit);
  uiMethod(b, "setText", &InputField::setTextFromCall);
}

// Refused characters are skipped without using up the limit, and a limit of zero or less yields an
// empty string. Whole characters are counted, not bytes: with a limit of 2, "aéb" becomes "aé",
// which is three bytes.
std::string InputField::filtered(std::string_view t) const {
  std::string out;
  const std::size_t limite = characterLimit > 0 ? static_cast<std::size_t>(characterLimit) : 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i < t.size();) {
    // One whole UTF-8 character at a time.
    std::size_t largo = 1;
    while (i + largo < t.size() && esContinuacion(t[i + largo])) ++largo;
    const std::string_view c = t.substr(i, largo);
    i += largo;
    const unsigned char b = static_cast<unsigned char>(c[0]);
    // Continuation bytes are taken along with the byte before them, so one can lead a character
    // only at the very start of the text.
    bool acepta = b >= 0x20 && b != 0x7f && !esContinuacion(c[0]);
    // Only the characters are checked, not the shape of an address: "1..2" passes.
    if (contentType == ContentType::IPv4) acepta = c.size() == 1 && ((b >= '0' && b <= '9') || b == '.');
    if (!acepta) continue;
    if (n >= limite) break;
    out += c;
    ++n;
  }
  return out;
}

void InputField::setTextWithoutNotify(std::string_view t) {
  text_ = filtered(t);
  show();
}

void InputField::setText(std::string_view t) {
  const std::string antes = text_;
  setTextWithoutNotify(t);
  // Compared after filtering, so a letter typed into an IPv4 field, or anything typed into a full
  // one, tells nobody.
  if (text_ != antes) onValueChanged.invoke(*this, text_);
}

bool InputField::focused() const { return world().service<UiService>().focusedField() == this; }

bool InputField::focus() {
  if (!isInteractable()) return false;
  world().service<UiService>().setFocusedField(this);
  show();
  return true;
}

void InputField::unfocus() {
  if (focused())
    world().service<UiService>().setFocusedField(nullptr);  // which comes back here to redraw
  else
    show();
}

bool InputField::typeText(std::string_view utf8) {
  if (!focused()) return false;
  setText(text_ + std::string(utf8));
  return true;
}

bool InputField::pressKey(std::string_view key) {
  if (!focused()) return false;
  if (key == "Backspace") {
    // The key still counts as handled when there is nothing to remove.
    if (text_.empty()) return true;
    std::size_t fin = text_.size() - 1;
    while (fin > 0 && esContinuacion(text_[fin])) --fin;
    // The view points into text_ itself, which works because filtered builds a separate string
    // before text_ is assigned.
    setText(std::string_view(text_).substr(0, fin));
    return true;
  }
  if (key == "Return" || key == "Keypad Enter") {
    onSubmit.invoke(*this, text_);
    return true;
  }
  if (key == "Escape") {
    unfocus();
    return true;
  }
  return false;
}

void InputField::Update() {
  // The caret blinks twice a second on real time.
  const bool caret = focused() && std::fmod(world().time().unscaledTime, 1.0) < 0.5;
  if (caret != caretShown_) show();
}

void InputField::show() {
  caretShown_ = isActiveAndEnabled() && focused() && std::fmod(world().time().unscaledTime, 1.0) < 0.5;
  // The caret is added only to what is displayed, so it never reaches text_ or the listeners.
  if (Text* t = textComponent.get()) t->text = caretShown_ ? text_ + "|" : text_;
}

}  // namespace rf
