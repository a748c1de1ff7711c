// Images: bottom-up rows in memory, top-down in PNG files.
#include "platform/render/image.hpp"
#include "platform/render/sprite_pictures.hpp"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <fstream>

namespace rf::render {
namespace {

// The same name gives the same path on each call, so tests use distinct names, and "missing.png"
// is one that no test writes.
std::string tempPath(const std::string& name) {
  return (std::filesystem::path(::testing::TempDir()) / name).string();
}

TEST(Image, PngKeepsPixelsAndPutsTheTopRowFirstInTheFile) {
  Image img(3, 2, Color::black());
  img.setPixel(0, 0, Color::red());   // bottom-left
  img.setPixel(2, 1, Color::blue());  // top-right
  const std::string path = tempPath("image_test.png");
  ASSERT_EQ(writePng(img, path), "");

  int w = 0, h = 0, n = 0;
  // Decoded with stb directly and not with readPng(), since a flip made by both writer and reader
  // would cancel out. Asking for 4 channels fixes the layout at 4 bytes per pixel.
  stbi_uc* raw = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  // The index is (row * width + column) * 4 + channel: (0 * 3 + 2) * 4 + 2 = 10 is the blue byte
  // of the first row's last pixel.
  EXPECT_EQ(raw[(0 * 3 + 2) * 4 + 2], 255) << "top-right blue is in the file's first row";
  EXPECT_EQ(raw[(1 * 3 + 0) * 4 + 0], 255) << "bottom-left red is in the file's last row";
  stbi_image_free(raw);

  Image back = readPng(path);
  ASSERT_EQ(back.width, 3);
  // Compares the whole buffer, so a change to alpha or to an untouched black pixel fails too.
  EXPECT_EQ(back.rgba, img.rgba);
}

TEST(Image, BadPathsAndFilesReportErrors) {
  EXPECT_NE(writePng(Image(2, 2), "/nonexistent-dir/x.png"), "");
  // An image without pixels is refused even though the path is writable.
  EXPECT_NE(writePng(Image(), tempPath("empty.png")), "");
  std::string error;
  EXPECT_TRUE(readPng(tempPath("missing.png"), &error).empty());
  EXPECT_NE(error, "");
  const std::string junk = tempPath("junk.png");
  std::ofstream(junk) << "not a picture";
  // Emptied so that the next check sees a message from this read and not the one left by the
  // missing file.
  error.clear();
  EXPECT_TRUE(readPng(junk, &error).empty());
  EXPECT_NE(error, "");
}

TEST(Image, OutOfRangePixelsReadClearAndIgnoreWrites) {
  Image img(2, 2, Color::white());
  // Valid columns are 0 and 1, so -1 and 2 are one step outside on either side.
  img.setPixel(-1, 0, Color::red());
  img.setPixel(2, 0, Color::red());
  EXPECT_EQ(img.pixel(5, 5), Color::clear());
  EXPECT_EQ(img.pixel(1, 1), Color::white());
}

TEST(SpritePictures, BuiltInShapesAndFilesByNameStayInsideTheSpritesFolder) {
  Image circle = builtInShape("circle", 64);
  EXPECT_EQ(circle.pixel(32, 32).a, 1.0f);
  EXPECT_EQ(circle.pixel(1, 1).a, 0.0f);
  Image ring = builtInShape("ring", 64);
  EXPECT_EQ(ring.pixel(32, 32).a, 0.0f) << "a ring is open in the middle";
  // 28 pixels from the centre of a picture whose half width is 32, so on the band near the rim.
  EXPECT_GT(ring.pixel(32, 60).a, 0.5f);
  EXPECT_GT(builtInShape("check", 64).pixel(27, 17).a, 0.5f);
  EXPECT_TRUE(builtInShape("teapot").empty());

  const std::filesystem::path assets = std::filesystem::path(::testing::TempDir()) / "sprite_assets";
  std::filesystem::create_directories(assets / "sprites");
  Image face(4, 4, Color::red());
  ASSERT_EQ(writePng(face, (assets / "sprites" / "cara1.png").string()), "");
  // Lies one level above the sprites folder, where the name "../secret" would lead.
  std::ofstream(assets / "secret.png") << "outside";
  EXPECT_EQ(spritePicture(assets.string(), "cara1").pixel(1, 1), Color::red());
  EXPECT_EQ(spritePicture(assets.string(), "circle").width, 128) << "no file: the built-in shape";
  EXPECT_TRUE(spritePicture(assets.string(), "../secret").empty());
  EXPECT_TRUE(spritePicture(assets.string(), "/etc/passwd").empty());
  EXPECT_TRUE(spritePicture(assets.string(), "").empty());
  std::ofstream(assets / "sprites" / "roto.png") << "not a picture";
  std::string error;
  // A file that exists but cannot be decoded gives an empty image and an error text.
  EXPECT_TRUE(spritePicture(assets.string(), "roto", &error).empty());
  EXPECT_NE(error, "");
}

}  // namespace
}  // namespace rf::render
