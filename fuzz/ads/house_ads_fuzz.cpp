// Any bytes as the house provider's file: reading never crashes, and what it accepts is usable.
#include "platform/ads/house_ads.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rf::HouseAds::Content content;
  std::string why;
  if (rf::HouseAds::parse(std::string(reinterpret_cast<const char*>(data), size), content, why)) {
    if (content.cards.empty() || !(content.closeAfter >= 0 && content.closeAfter <= 60)) std::abort();
  } else if (why.empty()) {
    std::abort();
  }
  return 0;
}
