// The house provider's cards: read from the assets, shown from a template, closed by the player.
#include "platform/ads/house_ads.hpp"

#include "platform/core/world.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/text.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <sstream>

namespace rf {

namespace {

// Gives null both when the path leads nowhere and when the object there has no Text, so callers
// test one pointer and a template without that label still works.
Text* textoEn(GameObject& raiz, std::string_view ruta) {
  Transform* t = raiz.transform().find(ruta);
  return t ? t->gameObject().getComponent<Text>() : nullptr;
}

}  // namespace

bool HouseAds::parse(const std::string& text, Content& out, std::string& why) {
  try {
    const nlohmann::json j = nlohmann::json::parse(text);
    // Everything is read into a local and moved to out only after the last check, so a rejected
    // file leaves the caller's content as it was. A missing required key or a value of the wrong
    // type throws, and the catch turns that into why.
    Content c;
    for (auto& [name, p] : j.at("placements").items()) c.placements[name].skippable = p.value("skippable", false);
    for (const auto& card : j.at("cards"))
      c.cards.push_back({card.at("title").get<std::string>(), card.at("text").get<std::string>()});
    c.closeAfter = j.value("closeAfter", 5.0f);
    if (c.cards.empty()) throw std::runtime_error("no cards");
    if (!(c.closeAfter >= 0 && c.closeAfter <= 60)) throw std::runtime_error("closeAfter must be 0 to 60 seconds");
    out = std::move(c);
    return true;
  } catch (const std::exception& e) {
    why = e.what();
    return false;
  }
}

bool HouseAds::load(std::string& why) {
  const std::string path = world_.config().assetsDir + "/ads/house.json";
  std::ifstream in(path);
  if (!in) {
    why = "cannot read " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (parse(text.str(), content_, why)) return true;
  why = path + ": " + why;
  return false;
}

bool HouseAds::open(const std::string& placement, Ended ended, std::string& why) {
  Template t = world_.loadTemplate("house_ad");
  if (!t || content_.cards.empty()) {
    why = "no house card to show";
    return false;
  }
  GameObject* card = world_.instantiate(t);
  if (!card) {
    why = "the house card could not be built";
    return false;
  }
  world_.dontDestroyOnLoad(*card);  // a scene change under the card must not cut it short
  // The counter keeps rising and the remainder picks the card: with 3 cards the shows go 0, 1, 2,
  // 0. It moves only once a card is built, so a failed open uses none up.
  const Card& c = content_.cards[next_++ % content_.cards.size()];
  if (Text* titulo = textoEn(*card, "Tarjeta/Titulo")) titulo->text = c.title;
  if (Text* texto = textoEn(*card, "Tarjeta/Texto")) texto->text = c.text;
  // Ties a button to finish with the given result and returns its object so the caller can show or
  // hide it; a missing path gives null.
  auto boton = [&](const char* ruta, bool watched) {
    Transform* b = card->transform().find(ruta);
    if (!b) return static_cast<GameObject*>(nullptr);
    if (Button* button = b->gameObject().getComponent<Button>())
      button->onClick.addListener(card, [this, watched] { finish(watched); });
    return &b->gameObject();
  };
  // With a closeAfter of 0 the close button is there from the start; otherwise frame turns it on
  // when the countdown is spent.
  if (GameObject* cerrar = boton("Tarjeta/Cerrar", true)) cerrar->setActive(content_.closeAfter <= 0);
  // A placement the file does not list still gets a card, only without the skip button.
  auto it = content_.placements.find(placement);
  if (GameObject* saltar = boton("Tarjeta/Saltar", false))
    saltar->setActive(it != content_.placements.end() && it->second.skippable);
  card_ = card;
  ended_ = std::move(ended);
  openedAt_ = world_.time().realtimeSinceStartup();
  world_.log().info("ads: house card '" + c.title + "' for " + placement);
  frame();
  return true;
}

void HouseAds::frame() {
  GameObject* card = card_.get();
  if (!card) {
    if (ended_) finish(false);  // the card went away under us: not watched
    return;
  }
  const double left = content_.closeAfter - (world_.time().realtimeSinceStartup() - openedAt_);
  // Rounded up, so 4.2 seconds left reads 5 and the label empties only when the time is up.
  if (Text* cuenta = textoEn(*card, "Tarjeta/Cuenta"))
    cuenta->text = left > 0 ? std::to_string(static_cast<int>(std::ceil(left))) : "";
  if (left <= 0)
    if (Transform* cerrar = card->transform().find("Tarjeta/Cerrar"))
      if (!cerrar->gameObject().activeSelf()) cerrar->gameObject().setActive(true);
}

void HouseAds::finish(bool watched) {
  // The callback is moved out and the members cleared before it runs, because it may open another
  // card: clearing afterwards would wipe what that open stored. An empty ended_ also keeps frame
  // from reporting the same show twice.
  Ended ended = std::move(ended_);
  ended_ = nullptr;
  if (GameObject* card = card_.get()) world_.destroy(card);
  card_.reset();
  if (ended) ended(watched);
}

}  // namespace rf
