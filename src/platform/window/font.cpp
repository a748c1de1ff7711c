// Glyph atlases with stb_truetype's packer (the library already holds the implementation).
#include "platform/window/font.hpp"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <list>

namespace rf {

namespace {

// Latin-1 covers the game's Spanish (ñ, á, ¿, ¡); a few typographic extras besides.
constexpr char32_t kAsciiFirst = 32, kAsciiCount = 95;
// Glyph slots run in one order everywhere: 95 ASCII, 96 Latin-1, then the extras, 200 in all.
// U+00E9 gets 95 + 233 - 160 = 168, and the last extra gets 191 + 8 = 199. The pack ranges in
// sized fill the same slots, so a change to one table has to reach both.
constexpr char32_t kLatinFirst = 160, kLatinCount = 96;
constexpr std::array<int, 9> kExtras = {0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                        0x2026, 0x20AC, 0x2013, 0x2014};
constexpr int kGlyphCount = int(kAsciiCount + kLatinCount + kExtras.size());
constexpr std::size_t kMaxAtlases = 12;  // sizes kept; the least recently used goes first
constexpr float kMinSize = 4, kMaxSize = 200;

int glyphIndex(char32_t c) {
  if (c >= kAsciiFirst && c < kAsciiFirst + kAsciiCount) return int(c - kAsciiFirst);
  if (c >= kLatinFirst && c < kLatinFirst + kLatinCount) return int(kAsciiCount + c - kLatinFirst);
  for (std::size_t i = 0; i < kExtras.size(); ++i)
    if (char32_t(kExtras[i]) == c) return int(kAsciiCount + kLatinCount + i);
  return -1;
}

// Whatever passes through here has a glyph slot, which lets advance index chars without checking
// for -1. U+FFFD from a malformed byte is drawn as "?" too.
char32_t drawable(char32_t c) { return glyphIndex(c) >= 0 ? c : U'?'; }

}  // namespace

struct Font::Impl {
  struct Sized {
    FontAtlas atlas;
    std::vector<stbtt_packedchar> chars;
    float scale = 0;
    std::uint64_t lastUse = 0;
  };
  // stb_truetype keeps a pointer into these bytes inside info, so they must stay unchanged and in
  // place as long as info is used.
  std::vector<unsigned char> ttf;
  stbtt_fontinfo info{};
  // A list, because references to a Sized and its atlas must survive other sizes being added or
  // erased. They last until their own size is evicted.
  std::list<Sized> sizes;
  std::uint64_t nextId = 1, tick = 0;

  Sized& sized(float fontSize);
  float advance(const Sized& s, char32_t c, char32_t next) const;
};

Font::Impl::Sized& Font::Impl::sized(float fontSize) {
  // Requests that round to the same pixel size share one atlas: 12.4 and 11.6 both use 12, and
  // anything above 200 uses 200.
  int px = int(std::lround(std::clamp(fontSize, kMinSize, kMaxSize)));
  ++tick;
  for (Sized& s : sizes)
    if (s.atlas.pixelSize == px) {
      s.lastUse = tick;
      return s;
    }
  if (sizes.size() >= kMaxAtlases)
    sizes.erase(std::min_element(sizes.begin(), sizes.end(), [](const Sized& a, const Sized& b) {
      return a.lastUse < b.lastUse;
    }));

  Sized s;
  // Ids are not reused: a size that was evicted and built again gets a new one, so a copy keyed by
  // the old id is not mistaken for it.
  s.atlas.id = nextId++;
  s.atlas.pixelSize = px;
  s.scale = stbtt_ScaleForPixelHeight(&info, float(px));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  s.atlas.ascent = float(ascent) * s.scale;
  s.atlas.descent = float(descent) * s.scale;
  s.atlas.lineGap = float(gap) * s.scale;
  s.chars.resize(kGlyphCount);

  // Small sizes are sampled twice across for smoother edges at fractional positions.
  const unsigned oversample = px <= 36 ? 2 : 1;
  // stb takes the code point list through a non-const pointer, so it gets a local copy of the
  // constant table.
  std::array<int, kExtras.size()> extras = kExtras;
  std::array<stbtt_pack_range, 3> ranges{};
  ranges[0] = {float(px), int(kAsciiFirst), nullptr, int(kAsciiCount), s.chars.data(), 0, 0};
  ranges[1] = {float(px), int(kLatinFirst), nullptr, int(kLatinCount),
               s.chars.data() + kAsciiCount, 0, 0};
  ranges[2] = {float(px), 0, extras.data(), int(extras.size()),
               s.chars.data() + kAsciiCount + kLatinCount, 0, 0};

  // Twelve glyph sizes across, rounded up to a power of two: 26 pixels needs 312 and gets 512. The
  // height then starts at half the width and doubles each time the glyphs do not all fit.
  int width = 256;
  while (width < px * 12) width *= 2;
  for (int height = width / 2; height <= 4096; height *= 2) {
    s.atlas.width = width;
    s.atlas.height = height;
    s.atlas.coverage.assign(std::size_t(width) * height, 0);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, s.atlas.coverage.data(), width, height, 0, 1, nullptr)) break;
    stbtt_PackSetOversampling(&pack, oversample, 1);
    int ok = stbtt_PackFontRanges(&pack, ttf.data(), 0, ranges.data(), int(ranges.size()));
    stbtt_PackEnd(&pack);
    if (ok) break;
  }
  s.lastUse = tick;
  sizes.push_back(std::move(s));
  return sizes.back();
}

// Distance from c to the following character. xadvance is already in pixels, while kerning comes
// in font units and needs the scale. Pass 0 as next at the end of a line, where there is nothing
// to kern against.
float Font::Impl::advance(const Sized& s, char32_t c, char32_t next) const {
  float a = s.chars[std::size_t(glyphIndex(c))].xadvance;
  if (next) a += float(stbtt_GetCodepointKernAdvance(&info, int(c), int(next))) * s.scale;
  return a;
}

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::load(const std::string& path, std::string& error) {
  auto impl = std::make_unique<Impl>();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "font: cannot read " + path;
    return nullptr;
  }
  impl->ttf.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // An empty file is turned away here, before stb reads a header from data that is not there.
  int offset = impl->ttf.empty() ? -1 : stbtt_GetFontOffsetForIndex(impl->ttf.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&impl->info, impl->ttf.data(), offset)) {
    error = "font: " + path + " is not a TrueType font";
    return nullptr;
  }
  return std::unique_ptr<Font>(new Font(std::move(impl)));
}

const FontAtlas& Font::atlas(float fontSize) { return impl_->sized(fontSize).atlas; }

float Font::measure(std::string_view text, float fontSize) {
  const Impl::Sized& s = impl_->sized(fontSize);
  std::vector<char32_t> cps = decodeUtf8(text);
  float w = 0;
  for (std::size_t i = 0; i < cps.size(); ++i)
    w += impl_->advance(s, drawable(cps[i]), i + 1 < cps.size() ? drawable(cps[i + 1]) : 0);
  return w;
}

TextLayout Font::layout(const render::UiText& text) {
  // The layout returned points at this atlas, so it has to be used before enough other sizes are
  // requested to evict it.
  Impl::Sized& s = impl_->sized(text.fontSize);
  TextLayout out;
  out.atlas = &s.atlas;

  // Break into lines: at "\n", and when wrapping, before the word that would overflow.
  std::vector<char32_t> cps = decodeUtf8(text.text);
  for (char32_t& c : cps)
    if (c != U'\n') c = drawable(c == U'\t' ? U' ' : c);
  struct Line {
    std::size_t begin, end;
    float width;
  };
  std::vector<Line> lines;
  // Kerning counts only between characters inside the range, so a pair split by a line break adds
  // none.
  auto widthOf = [&](std::size_t b, std::size_t e) {
    float w = 0;
    for (std::size_t i = b; i < e; ++i) w += impl_->advance(s, cps[i], i + 1 < e ? cps[i + 1] : 0);
    return w;
  };
  const bool wrap = text.wrap && text.rect.width > 0;
  std::size_t start = 0;
  // The <= lets an empty text, or the part after a final newline, still yield a line of zero
  // width; so lines is never empty.
  while (start <= cps.size()) {
    std::size_t end = start;
    while (end < cps.size() && cps[end] != U'\n') ++end;
    std::size_t b = start;
    if (wrap) {
      // Greedy: take words while they fit; a word longer than the box is cut where it overflows.
      while (widthOf(b, end) > text.rect.width) {
        // With 10 pixels per character and a box of 80, "hello world" overflows at index 8; the
        // last space was at 5, so the line is "hello" and the next begins at 6, past the space.
        // Without a space the cut itself ends the line. Requiring cut > b takes at least one
        // character, even in a box narrower than it, so the loop moves forward.
        std::size_t cut = b, lastSpace = b;
        float w = 0;
        while (cut < end) {
          float step = impl_->advance(s, cps[cut], 0);
          if (w + step > text.rect.width && cut > b) break;
          if (cps[cut] == U' ') lastSpace = cut;
          w += step;
          ++cut;
        }
        std::size_t lineEnd = lastSpace > b ? lastSpace : cut;
        lines.push_back({b, lineEnd, widthOf(b, lineEnd)});
        b = lineEnd;
        while (b < end && cps[b] == U' ') ++b;
      }
    }
    lines.push_back({b, end, widthOf(b, end)});
    start = end + 1;
  }

  const FontAtlas& a = s.atlas;
  // Descent is negative, so subtracting it adds. With ascent 20, descent -5 and gap 2 a line step
  // is 27, and three lines are 25 + 2 * 27 = 79 high, with no gap after the last.
  const float lineHeight = a.ascent - a.descent + a.lineGap;
  out.lines = int(lines.size());
  out.height = (a.ascent - a.descent) + float(lines.size() - 1) * lineHeight;
  const render::Rect& r = text.rect;
  // Baseline of the first line with y up; the later ones go down from it. For Middle, a box at y
  // 100 and 50 high with one line of height 25 and ascent 20 gives 125 + 12.5 - 20 = 117.5, so the
  // text spans 112.5 to 137.5.
  float firstBaseline = 0;
  switch (text.vAlign) {
    case render::VAlign::Top: firstBaseline = r.y + r.height - a.ascent; break;
    case render::VAlign::Middle:
      firstBaseline = r.y + r.height * 0.5f + out.height * 0.5f - a.ascent;
      break;
    case render::VAlign::Bottom: firstBaseline = r.y + out.height - a.ascent; break;
  }

  for (std::size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    out.width = std::max(out.width, line.width);
    float x = r.x;
    if (text.hAlign == render::HAlign::Center) x = r.x + (r.width - line.width) * 0.5f;
    if (text.hAlign == render::HAlign::Right) x = r.x + r.width - line.width;
    // Whole pixels keep glyph edges sharp.
    x = std::round(x);
    const float baseline = std::round(firstBaseline - float(li) * lineHeight);
    float penX = 0, penY = 0;  // stb's frame: y grows downwards from the baseline
    for (std::size_t i = line.begin; i < line.end; ++i) {
      stbtt_aligned_quad q;
      // This call also moves penX by the glyph's advance, so kerning is added after it and shifts
      // only the next glyph. The 0 leaves fractional positions unrounded.
      stbtt_GetPackedQuad(s.chars.data(), a.width, a.height, glyphIndex(cps[i]), &penX, &penY, &q, 0);
      if (i + 1 < line.end)
        penX += float(stbtt_GetCodepointKernAdvance(&impl_->info, int(cps[i]), int(cps[i + 1]))) * s.scale;
      // A space has moved the pen already and needs no quad.
      if (cps[i] == U' ' || q.x1 <= q.x0) continue;
      // Flips stb's downward y: with the baseline at 100, a glyph from -14 to 3 covers 97 to 114.
      out.quads.push_back({x + q.x0, baseline - q.y1, x + q.x1, baseline - q.y0, q.s0, q.t0, q.s1, q.t1});
    }
  }
  return out;
}

std::vector<char32_t> decodeUtf8(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    // Number of bytes after the lead byte, or -1 for a byte that cannot start a character.
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    // The whole sequence must lie inside the text before its continuation bytes are read. For C3
    // B1, c starts as 3 and becomes 3 * 64 + 0x31 = 0xF1.
    bool ok = extra >= 0 && i + std::size_t(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      auto cb = static_cast<unsigned char>(text[i + std::size_t(k)]);
      if ((cb & 0xC0) != 0x80) ok = false;
      else c = (c << 6) | (cb & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode's end are malformed too.
    if (ok && ((extra == 1 && c < 0x80) || (extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000) ||
               (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF))
      ok = false;
    // Only one byte is skipped, so a valid character right after a broken lead survives: C3 41
    // gives U+FFFD and then "A".
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(c);
    i += std::size_t(extra) + 1;
  }
  return out;
}

}  // namespace rf
