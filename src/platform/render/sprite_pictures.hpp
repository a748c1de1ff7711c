// Pictures for sprites by name: <assets>/sprites/NAME.png, or one of the shapes drawn in code
// ("circle", "ring", "softCircle", "triangle", "check"), so a scene can have round buttons,
// knobs and glows without any picture file.
#pragma once

#include "platform/render/image.hpp"

#include <string>
#include <string_view>

namespace rf::render {

// An empty image when the name is neither a file nor a built-in shape, or the file is bad (then
// `error` says why).
Image spritePicture(const std::string& assetsDir, std::string_view name, std::string* error = nullptr);
// The shapes drawn in code, white on transparent, `size` pixels square.
Image builtInShape(std::string_view name, int size = 128);

}  // namespace rf::render
