// Materials: a shared, named look (colour, tint, a picture, lit or not) that renderers point
// at. Renderers compare and swap them by pointer; changing one changes every renderer using it.
#pragma once

#include "platform/core/field_codec.hpp"
#include "platform/math/math.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rf {

class Material {
public:
  static constexpr const char* kColor = "_Color";
  static constexpr const char* kTintColor = "_TintColor";

  explicit Material(std::string name = "material") : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  Color color() const { return getColor(kColor); }
  void setColor(const Color& c) { setColor(kColor, c); }
  // Colours by property name; an unset property reads white.
  Color getColor(const std::string& property) const;
  void setColor(const std::string& property, const Color& c) { colors_[property] = c; }
  bool hasProperty(const std::string& property) const { return colors_.count(property) != 0; }

  // What a renderer shows: the main colour times the tint.
  Color drawnColor() const;

  bool unlit = false;      // shows its colour as is, without light or shadow
  std::string texture;     // a picture by name for sprites and lines; empty for none

private:
  std::string name_;
  std::map<std::string, Color> colors_;
};

using MaterialRef = std::shared_ptr<Material>;

// The materials of a world by name: those of <assets>/render/materials.json and any added.
//   {"materials": {NAME: {"color": COLOUR, "tint": COLOUR, "unlit": bool, "texture": NAME}}}
class MaterialLibrary {
public:
  MaterialLibrary();
  MaterialRef find(const std::string& name) const;
  MaterialRef add(const std::string& name, const Color& color);  // replaces one of that name
  // Reads definitions; returns one message per bad entry and keeps the good ones.
  std::vector<std::string> load(const Json& data);
  // A material from one definition object (see above); throws DataError.
  static MaterialRef fromJson(const std::string& name, const Json& j);
  // The material renderers fall back on when given none.
  const MaterialRef& defaultMaterial() const { return default_; }

private:
  std::map<std::string, MaterialRef> materials_;
  MaterialRef default_;
};

// "material": "NAME" (the world's library; an unknown name is a data error), an inline
// definition {"color": ..., ...}, or null.
template <>
struct FieldCodec<MaterialRef> {
  static std::string typeName() { return "material"; }
  static void read(MaterialRef& out, const Json& j, FieldContext& ctx);
  static MaterialRef remap(const MaterialRef& v, const CloneMap&) { return v; }
};

}  // namespace rf
