// The one rule for names that become paths under the assets folder (templates, meshes).
#pragma once

#include <string_view>

namespace rf {

// True for a name that stays inside its folder: letters, digits, "_", "-", "." and "/" between
// names, no empty, "." or ".." part, at most 128 characters.
bool validAssetName(std::string_view name);

}  // namespace rf
