#include "platform/math/math.hpp"
namespace rf {}
