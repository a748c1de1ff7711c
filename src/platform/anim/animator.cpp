#include "platform/anim/animator.hpp"

namespace rf {

struct AnimController {};

Animator::Animator() = default;
Animator::~Animator() = default;

void Animator::setBool(std::string_view, bool) {}
bool Animator::getBool(std::string_view) const { return false; }
void Animator::setFloat(std::string_view, float) {}
float Animator::getFloat(std::string_view) const { return 0.0f; }
void Animator::setTrigger(std::string_view) {}
void Animator::resetTrigger(std::string_view) {}
std::string_view Animator::currentState() const { return {}; }
bool Animator::reload() { return false; }
void Animator::advance(float, bool) {}
void Animator::Awake() {}
void Animator::LateUpdate() {}
int Animator::paramIndex(std::string_view, int) const { return -1; }
void Animator::unknown(std::string_view) const {}
void Animator::enter(int, float) {}
void Animator::pose(bool) {}

}  // namespace rf
