// Console commands of the settings, the control layout and the ads.
#pragma once

namespace rf {

class World;

void registrarComandosAjustes(World& world);

}  // namespace rf
