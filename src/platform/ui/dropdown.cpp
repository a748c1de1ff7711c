// Dropdown: selection, options, and the list it opens.
#include "platform/ui/dropdown.hpp"

#include "platform/core/world.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/dropdown_list.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"

#include <algorithm>

namespace rf {

// Keeps an index into the option strings and shows the chosen one in the caption. show builds the
// open list as temporary objects under the root canvas, a blocker over the whole canvas and a list
// with one item per option, and hide destroys them. An item's click closes the list and then
// selects its index; a click on the blocker only closes it. Items carry plain indices, so removing
// or clearing options closes the list first.
void Dropdown::describe(TypeBuilder<Dropdown>& b) {
  b.inherit<Selectable>()
      .field("options", &Dropdown::options_)
      .field("value", &Dropdown::value_)
      .field("captionText", &Dropdown::captionText)
      .field("onValueChanged", &Dropdown::onValueChanged);
  uiMethod(b, "setValue", &Dropdown::setValue);
}

std::string Dropdown::selectedText() const {
  if (value_ < 0 || value_ >= static_cast<int>(options_.size())) return {};
  return options_[static_cast<std::size_t>(value_)];
}

void Dropdown::refreshShownValue() {
  if (Text* t = captionText.get()) t->text = selectedText();
}

void Dropdown::set(int index, bool notify) {
  const int last = static_cast<int>(options_.size()) - 1;
  // With no options the index is 0, as std::clamp needs its upper bound not to be below the lower.
  // With three options, 5 becomes 2.
  index = last < 0 ? 0 : std::clamp(index, 0, last);
  // Choosing the current option again tells no listener, but the caption is still brought up to
  // date with the option's text.
  if (index == value_) {
    refreshShownValue();
    return;
  }
  value_ = index;
  refreshShownValue();
  if (notify) onValueChanged.invoke(*this, index);
}

void Dropdown::addOption(std::string text) {
  options_.push_back(std::move(text));
  refreshShownValue();
}

void Dropdown::addOptions(const std::vector<std::string>& texts) {
  options_.insert(options_.end(), texts.begin(), texts.end());
  refreshShownValue();
}

void Dropdown::clearOptions() {
  hide();
  options_.clear();
  value_ = 0;
  refreshShownValue();
}

void Dropdown::removeOptionAt(int index) {
  if (index < 0 || index >= static_cast<int>(options_.size())) return;
  hide();
  options_.erase(options_.begin() + index);
  // Removing the last of three options while it is selected moves the index from 2 to 1; removing
  // the only option leaves 0. Listeners are not told.
  value_ = std::clamp(value_, 0, std::max(0, static_cast<int>(options_.size()) - 1));
  refreshShownValue();
}

void Dropdown::Awake() {
  // The value can be filled in as a described field, independently of the options, so it is
  // brought into range before first use.
  value_ = std::clamp(value_, 0, std::max(0, static_cast<int>(options_.size()) - 1));
  refreshShownValue();
}

void Dropdown::onPointerClick(const PointerEvent&) {
  if (!isInteractable()) return;
  if (isExpanded())
    hide();
  else
    show();
}

void Dropdown::show() {
  if (isExpanded() || options_.empty()) return;
  const RectTransform* own = getComponent<RectTransform>();
  const Canvas* inCanvas = getComponentInParent<Canvas>();
  if (!own || !inCanvas) return;
  // The outermost canvas is used even when the dropdown sits in a nested one, so the blocker spans
  // the whole screen area.
  const Canvas* canvas = inCanvas->rootCanvas();
  Transform& top = canvas->transform();
  const float k = canvas->scaleFactor();
  const Rect r = own->screenRect();
  // screenRect is in pixels while size deltas are in canvas units: 300 pixels at a factor of 1.5
  // make 200 units.
  const Vec2 itemSize{r.width / k, r.height / k};

  GameObject* blocker = world().createGameObject("Blocker", &top);
  auto* brt = blocker->addComponent<RectTransform>();
  brt->setAnchors({0, 0}, {1, 1});
  brt->setSizeDelta({0, 0});
  blocker->addComponent<Image>()->color = Color::clear();
  blocker->addComponent<DropdownBlocker>()->dropdown = this;

  GameObject* list = world().createGameObject("Dropdown List", &top);
  auto* lrt = list->addComponent<RectTransform>();
  lrt->setPivot({0.5f, 1});
  lrt->setSizeDelta({itemSize.x, itemSize.y * static_cast<float>(options_.size())});
  // The pivot is the middle of the list's top edge, so the list hangs from this point and
  // lengthens away from it as options are added.
  lrt->setScreenPosition({r.x + r.width * 0.5f, r.y});
  list->addComponent<Image>();
  for (std::size_t i = 0; i < options_.size(); ++i) {
    GameObject* item = world().createGameObject("Item " + std::to_string(i) + ": " + options_[i], &list->transform());
    auto* irt = item->addComponent<RectTransform>();
    irt->setAnchors({0, 1}, {1, 1});
    irt->setPivot({0.5f, 1});
    irt->setSizeDelta({0, itemSize.y});
    // Each row is anchored to the list's top edge and moved down by its index: with rows 40 high,
    // item 2 sits at -80.
    irt->setAnchoredPosition({0, -itemSize.y * static_cast<float>(i)});
    item->addComponent<Image>()->color = static_cast<int>(i) == value_ ? Color::grey() : Color::white();
    auto* entry = item->addComponent<DropdownItem>();
    entry->dropdown = this;
    entry->index = static_cast<int>(i);
    GameObject* label = world().createGameObject("Item Label", &item->transform());
    auto* tr = label->addComponent<RectTransform>();
    tr->setAnchors({0, 0}, {1, 1});
    tr->setSizeDelta({0, 0});
    auto* text = label->addComponent<Text>();
    text->text = options_[i];
    text->color = Color::black();
    if (const Text* caption = captionText.get()) text->fontSize = caption->fontSize;
  }
  list_ = list;
  blocker_ = blocker;
}

void Dropdown::hide() {
  // Each part is handled separately and its reference cleared even if the object has already gone,
  // so hiding a closed dropdown does nothing.
  for (Ref<GameObject>* part : {&list_, &blocker_}) {
    if (GameObject* go = part->get()) {
      go->setActive(false);  // out of this frame's touches at once
      world().destroy(go);
    }
    part->reset();
  }
}

void DropdownItem::onPointerClick(const PointerEvent&) {
  Dropdown* d = dropdown.get();
  if (!d) return;
  // Closes before selecting, so a listener that setValue runs finds the list already shut. If the
  // dropdown has stopped being interactable since it opened, the list still closes but the
  // selection stays.
  d->hide();
  if (d->isInteractable()) d->setValue(index);
}

void DropdownBlocker::onPointerClick(const PointerEvent&) {
  if (Dropdown* d = dropdown.get()) d->hide();
}

}  // namespace rf
