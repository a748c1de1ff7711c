// A one-line text entry. A click focuses it (the UI service holds at most one focused field and
// sends it what the player types); a touch anywhere else lets it go. While focused: typed
// characters are added, Backspace removes the last character, Enter (Return, Keypad Enter)
// submits, Escape lets go. Characters its content type refuses are dropped, and it never holds
// more than `characterLimit` characters. Its `textComponent` shows the text, with a caret while
// focused.
#pragma once

#include "platform/ui/pointer_events.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/ui_action.hpp"

#include <span>
#include <string>
#include <string_view>

namespace rf {

class Text;

class InputField : public Selectable, public PointerClickHandler {
public:
  static constexpr const char* kTypeName = "InputField";
  static void describe(TypeBuilder<InputField>& b);

  enum class ContentType { Standard, IPv4 };  // IPv4: digits and dots only
  friend std::span<const char* const> enumNames(ContentType);

  Ref<Text> textComponent;
  ContentType contentType = ContentType::Standard;
  int characterLimit = 64;
  UiAction<std::string> onValueChanged;  // with the new text, on every change
  UiAction<std::string> onSubmit;        // Enter, with the text

  const std::string& text() const { return text_; }
  // Keeps what the content type accepts, up to the limit; tells the listeners when it changes.
  void setText(std::string_view t);
  void setTextWithoutNotify(std::string_view t);

  bool focused() const;
  // Takes the focus (false when not interactable); `unfocus` lets it go.
  bool focus();
  void unfocus();
  // What the player types, UTF-8; false when this field has no focus.
  bool typeText(std::string_view utf8);
  // An editing key by name ("Backspace", "Return", "Keypad Enter", "Escape"); false when this
  // field has no focus or the key means nothing to it.
  bool pressKey(std::string_view key);

  void onPointerClick(const PointerEvent&) override { focus(); }
  void Awake() override { show(); }
  void OnDisable() override { unfocus(); }
  void Update() override;

private:
  void setTextFromCall(const std::string& t) { setText(t); }
  std::string filtered(std::string_view t) const;
  void show();
  std::string text_;
  bool caretShown_ = false;
};

}  // namespace rf
