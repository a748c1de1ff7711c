// Asset names; see asset_name.hpp.
#include "platform/core/asset_name.hpp"

namespace rf {

bool validAssetName(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  std::size_t start = 0;
  // The bound is inclusive so that a trailing slash is caught: for "a/" start becomes 2, equal to
  // the size, and the empty last part is refused.
  while (start <= name.size()) {
    const std::size_t slash = name.find('/', start);
    const std::string_view part = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    // A backslash, colon or space fails here, as does any non-ASCII byte.
    for (char ch : part) {
      const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
                      ch == '-' || ch == '.';
      if (!ok) return false;
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

}  // namespace rf
