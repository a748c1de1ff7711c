// Images: bottom-up rows in memory, top-down in PNG files.
#include "platform/render/image.hpp"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <fstream>

namespace rf::render {
namespace {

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
  stbi_uc* raw = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(raw[(0 * 3 + 2) * 4 + 2], 255) << "top-right blue is in the file's first row";
  EXPECT_EQ(raw[(1 * 3 + 0) * 4 + 0], 255) << "bottom-left red is in the file's last row";
  stbi_image_free(raw);

  Image back = readPng(path);
  ASSERT_EQ(back.width, 3);
  EXPECT_EQ(back.rgba, img.rgba);
}

TEST(Image, BadPathsAndFilesReportErrors) {
  EXPECT_NE(writePng(Image(2, 2), "/nonexistent-dir/x.png"), "");
  EXPECT_NE(writePng(Image(), tempPath("empty.png")), "");
  std::string error;
  EXPECT_TRUE(readPng(tempPath("missing.png"), &error).empty());
  EXPECT_NE(error, "");
  const std::string junk = tempPath("junk.png");
  std::ofstream(junk) << "not a picture";
  error.clear();
  EXPECT_TRUE(readPng(junk, &error).empty());
  EXPECT_NE(error, "");
}

TEST(Image, OutOfRangePixelsReadClearAndIgnoreWrites) {
  Image img(2, 2, Color::white());
  img.setPixel(-1, 0, Color::red());
  img.setPixel(2, 0, Color::red());
  EXPECT_EQ(img.pixel(5, 5), Color::clear());
  EXPECT_EQ(img.pixel(1, 1), Color::white());
}

}  // namespace
}  // namespace rf::render
