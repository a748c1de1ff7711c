// Where the back end's few messages go: the world's log in the client, a vector in tests.
#pragma once

#include <functional>
#include <string>

namespace rf {

using LineSink = std::function<void(const std::string& line)>;

}  // namespace rf
