// The house provider: placements and cards from assets/ads/house.json, each "ad" a full-screen
// card (a tip or news of the game) from the template "house_ad", closed by its button once its
// countdown has run out; a skippable placement also offers "Saltar", which ends it unwatched.
#pragma once

#include "platform/core/game_object.hpp"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace rf {

class World;

class HouseAds {
public:
  struct Card {
    std::string title, text;
  };
  struct Placement {
    bool skippable = false;
  };
  // What house.json holds.
  struct Content {
    std::map<std::string, Placement> placements;
    std::vector<Card> cards;
    float closeAfter = 5;
  };
  // A finished show: watched to the end or skipped.
  using Ended = std::function<void(bool watched)>;

  // Reads house.json's text; false with `why` for anything but a sound file.
  static bool parse(const std::string& text, Content& out, std::string& why);

  explicit HouseAds(World& world) : world_(world) {}

  // Reads the file; false with `why` when it is missing or damaged.
  bool load(std::string& why);
  bool hasPlacement(const std::string& name) const { return content_.placements.count(name) > 0; }
  const std::vector<Card>& cards() const { return content_.cards; }
  float closeAfter() const { return content_.closeAfter; }

  // Puts the next card on screen; false with `why` when the card cannot be built.
  bool open(const std::string& placement, Ended ended, std::string& why);
  bool showing() const { return static_cast<bool>(card_); }
  GameObject* card() const { return card_.get(); }
  void frame();  // countdown and the close button

private:
  void finish(bool watched);

  World& world_;
  Content content_;
  std::size_t next_ = 0;
  Ref<GameObject> card_;
  double openedAt_ = 0;
  Ended ended_;
};

}  // namespace rf
