// Registration of the UI components and services.
#include "platform/ui/ui_module.hpp"

#include "platform/core/component_type.hpp"
#include "platform/core/world.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/dropdown.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/input_field.hpp"
#include "platform/ui/popup.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/toggle.hpp"
#include "platform/ui/ui_console.hpp"
#include "platform/ui/ui_event_trigger.hpp"
#include "platform/ui/ui_service.hpp"
#include "platform/ui/ui_view.hpp"
#include "platform/ui/ui_views.hpp"
#include "platform/ui/vertical_layout_group.hpp"

namespace rf {

// Lists the UI's component classes for a registry in one chain of add calls, and separately
// prepares a world for UI work. The two functions share no state: one takes the registry, the
// other a world, whose UiService and UiViews it asks for by type.
void registerUiComponents(ComponentRegistry& r) {
  r.add<Canvas>()
      .add<RectTransform>()
      .add<CanvasGroup>()
      .add<Image>()
      .add<Text>()
      .add<Button>()
      .add<Toggle>()
      .add<Slider>()
      .add<Dropdown>()
      .add<UiView>()
      .add<Popup>()
      .add<UiEventTrigger>()
      .add<InputField>()
      .add<VerticalLayoutGroup>();
}

// Both services are asked for before addUiConsole gets the world, so keep that order when adding
// another service.
void setupUi(World& world) {
  world.service<UiService>();
  world.service<UiViews>();
  addUiConsole(world);
}

}  // namespace rf
