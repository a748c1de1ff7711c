// The search view's typed address: the field opens with this device's own address (to tell a
// friend where to join, or to change its last number to a friend's), and Enter or the join
// button joins the host typed there.
#pragma once

#include "platform/core/component.hpp"

namespace rf {

class InputField;

class CampoDireccionIp : public Component {
public:
  static constexpr const char* kTypeName = "CampoDireccionIp";
  static void describe(TypeBuilder<CampoDireccionIp>& b);

  void Awake() override;
  void OnEnable() override;
  // Joins the address in the field, showing the connecting panel; a malformed address is
  // refused with a log line.
  void Unirse();

  Ref<InputField> campo;
  Ref<GameObject> PanelEstableciendoConexion;
};

}  // namespace rf
