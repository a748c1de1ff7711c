// Materials and the world's library of them.
#include "platform/render/material.hpp"

#include "platform/core/world.hpp"
#include "platform/render/render_system.hpp"

namespace rf {

// Looks up material colours and builds materials from code or JSON. load() passes each definition
// through fromJson() and files the result by name; the field codec either finds a name in the
// world's RenderSystem library or builds an inline material that is not added to it. Materials are
// shared pointers, so one replaced in the library lives on wherever it is still held.
Color Material::getColor(const std::string& property) const {
  auto it = colors_.find(property);
  return it == colors_.end() ? Color::white() : it->second;
}

Color Material::drawnColor() const {
  Color c = color(), t = getColor(kTintColor);
  // An unset property reads white and so leaves the other unchanged; alpha multiplies too. A red
  // of 0.8 with a tint red of 0.5 draws as 0.4.
  return {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
}

MaterialLibrary::MaterialLibrary() : default_(std::make_shared<Material>("Default")) {
  default_->setColor({0.8f, 0.8f, 0.8f, 1});
}

MaterialRef MaterialLibrary::find(const std::string& name) const {
  auto it = materials_.find(name);
  return it == materials_.end() ? nullptr : it->second;
}

MaterialRef MaterialLibrary::add(const std::string& name, const Color& color) {
  auto m = std::make_shared<Material>(name);
  m->setColor(color);
  materials_[name] = m;
  return m;
}

MaterialRef MaterialLibrary::fromJson(const std::string& name, const Json& j) {
  if (!j.is_object()) throw DataError("expected a material definition object, got " + j.dump());
  auto m = std::make_shared<Material>(name);
  // The field codecs need a context, so this one drops object references and hands back empty
  // templates.
  struct NoWorld : FieldContext {
    void deferReference(const std::string&, std::function<void(GameObject*)>) override {}
    Template loadTemplate(const std::string&) override { return {}; }
  } ctx;
  for (const auto& [key, value] : j.items()) {
    if (key == "color" || key == "tint") {
      Color c;
      FieldCodec<Color>::read(c, value, ctx);
      m->setColor(key == "color" ? Material::kColor : Material::kTintColor, c);
    } else if (key == "unlit") {
      FieldCodec<bool>::read(m->unlit, value, ctx);
    } else if (key == "texture") {
      FieldCodec<std::string>::read(m->texture, value, ctx);
    } else if (key != "name") {
      // "name" passes without effect here because the inline form in FieldCodec<MaterialRef> reads
      // it; any other key rejects the whole definition.
      throw DataError("unknown material property \"" + key + "\"");
    }
  }
  return m;
}

std::vector<std::string> MaterialLibrary::load(const Json& data) {
  std::vector<std::string> problems;
  if (!data.is_object() || !data.contains("materials") || !data["materials"].is_object()) {
    problems.push_back("expected {\"materials\": {NAME: DEFINITION, ...}}");
    return problems;
  }
  for (const auto& [name, def] : data["materials"].items()) {
    try {
      // The right side is evaluated first, so a definition that throws adds no null entry and
      // leaves an earlier material of that name in place.
      materials_[name] = fromJson(name, def);
    } catch (const DataError& e) {
      problems.push_back("material \"" + name + "\": " + e.what());
    }
  }
  return problems;
}

void FieldCodec<MaterialRef>::read(MaterialRef& out, const Json& j, FieldContext& ctx) {
  if (j.is_null()) {
    out = nullptr;
    return;
  }
  if (j.is_object()) {
    const auto name = j.find("name");
    out = MaterialLibrary::fromJson(name != j.end() && name->is_string() ? name->get<std::string>() : "material", j);
    return;
  }
  if (!j.is_string()) throw DataError("expected a material name or definition, got " + j.dump());
  World* world = ctx.world();
  // Only names need a world; null and inline definitions have returned by now.
  if (!world) throw DataError("material names can only be read into a world");
  MaterialRef m = world->service<RenderSystem>().materials().find(j.get<std::string>());
  if (!m) throw DataError("unknown material \"" + j.get<std::string>() + "\"");
  // Assigned last, so a failed lookup leaves the old material in out.
  out = std::move(m);
}

}  // namespace rf
