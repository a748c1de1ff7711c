// The UI's console commands (click, dropdown, slider, uievent, popup) and its lines in `get`.
#pragma once

namespace rf {

class World;

void addUiConsole(World& world);

}  // namespace rf
