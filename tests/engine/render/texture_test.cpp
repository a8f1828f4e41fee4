// Reading art sizes from SVG text, and rasterising art off the game's thread.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/render/sdl_painter.h"
#include "engine/render/svg_size.h"
#include "engine/render/texture.h"

namespace {

using engine::Vec2;

// Length receives the text that follows the tag's name, not a whole tag, which is why the inputs
// begin with white space or are empty.
TEST(SvgSizeTest, LengthAttributesInTheirForms) {
  struct Case {
    const char* attributes;
    float width;  // 0: absent, relative or invalid
  };
  // Absolute units convert at 96 pixels to the inch: 96pt is 96 / 72 * 96 = 128, 2.54cm is one
  // inch and so 96, and 6pc is 6 * 16 = 96. Relative units, unknown units, unquoted or unclosed
  // values, and numbers that are zero, negative or not finite all give 0. When the attribute is
  // repeated, the first one wins.
  const Case cases[] = {
      {R"( width="128")", 128.0f},
      {R"( width='128')", 128.0f},
      {R"( width = "128" )", 128.0f},
      {"\n\twidth=\n\"128\"", 128.0f},
      {R"( width="128px")", 128.0f},
      {R"( width=" 128px ")", 128.0f},
      {R"( width="128 px")", 128.0f},
      {R"( width="+64.5")", 64.5f},
      {R"( width="1.28e2")", 128.0f},
      {R"( width="96pt")", 128.0f},
      {R"( width="2in")", 192.0f},
      {R"( width="2.54cm")", 96.0f},
      {R"( width="25.4mm")", 96.0f},
      {R"( width="6pc")", 96.0f},
      {R"( width="100%")", 0.0f},
      {R"( width="3em")", 0.0f},
      {R"( width="12furlongs")", 0.0f},
      {R"( width="")", 0.0f},
      {R"( width="abc")", 0.0f},
      {R"( width="0")", 0.0f},
      {R"( width="-5")", 0.0f},
      {R"( width="inf")", 0.0f},
      {R"( width="nan")", 0.0f},
      {R"( width=128)", 0.0f},
      {R"( width="128)", 0.0f},
      {R"( width)", 0.0f},
      {"", 0.0f},
      {R"( height="64")", 0.0f},
      // Another attribute's name or value is not the width.
      {R"( stroke-width="3" width="128")", 128.0f},
      {R"( stroke-width="3")", 0.0f},
      {R"( data-note='width="9"' width="128")", 128.0f},
      {R"( data-note="a > b" width="128")", 128.0f},
      // The tag's end ends the search.
      {R"( height="1"> <rect width="128"/>)", 0.0f},
      {R"( width="64" width="128")", 64.0f},
  };
  for (const Case& c : cases) {
    // The float comparison tolerates the last-digit rounding that unit conversion can bring. The
    // brackets in the message make leading and trailing white space visible.
    EXPECT_FLOAT_EQ(engine::svg::Length(c.attributes, "width"), c.width) << "[" << c.attributes << "]";
  }
}

TEST(SvgSizeTest, SizeFromWidthHeightAndViewBox) {
  struct Case {
    const char* text;
    Vec2 size;
  };
  // Usable width and height attributes come first. If one is absent, it follows from the viewBox's
  // proportions: width 64 with a 320 by 120 box gives 64 * 120 / 320 = 24, and height 60 gives 60
  // * 320 / 120 = 160. With neither, the box's own size is used, and without a valid box a lone
  // width yields nothing. Attribute names are case-sensitive, so viewbox is not recognised.
  const Case cases[] = {
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="128" height="64" viewBox="0 0 10 10">)", {128, 64}},
      {R"(<svg viewBox="0 0 320 120">)", {320, 120}},
      {R"(<svg viewBox="0,0,320,120">)", {320, 120}},
      {R"(<svg viewBox=" -5 -5  320 ,120 ">)", {320, 120}},
      {R"(<svg width="100%" height="100%" viewBox="0 0 320 120">)", {320, 120}},
      {R"(<svg width="64" viewBox="0 0 320 120">)", {64, 24}},
      {R"(<svg height="60" viewBox="0 0 320 120">)", {160, 60}},
      {R"(<svg width="64">)", {0, 0}},
      {R"(<svg>)", {0, 0}},
      {R"(<svg viewBox="0 0 320">)", {0, 0}},
      {R"(<svg viewBox="0 0 0 120">)", {0, 0}},
      {R"(<svg viewBox="0 0 -320 120">)", {0, 0}},
      {R"(<svg viewBox="a b c d">)", {0, 0}},
      {R"(<svg viewbox="0 0 320 120">)", {0, 0}},
      {"<svg\nwidth='48'\nheight='24'/>", {48, 24}},
      // What comes before the tag: a prolog, a comment, a look-alike tag.
      {"<?xml version=\"1.0\"?>\n<!-- art -->\n<svg width=\"32\" height=\"16\">", {32, 16}},
      {R"(<svgfont width="1" height="1"/><svg width="32" height="16">)", {32, 16}},
      {R"(<html width="32" height="16">)", {0, 0}},
      {"", {0, 0}},
      // A head cut off inside the tag still gives what it has.
      {R"(<svg width="32" height="16" fill="#)", {32, 16}},
      {R"(<svg width="32" heig)", {0, 0}},
  };
  for (const Case& c : cases) {
    const Vec2 s = engine::svg::Size(c.text);
    EXPECT_FLOAT_EQ(s.x, c.size.x) << c.text;
    EXPECT_FLOAT_EQ(s.y, c.size.y) << c.text;
  }
}

}  // namespace

// --- rasterising on workers ----------------------------------------------------------

// Art of the game at a few sizes, as a first frame asks for it.
struct Want {
  const char* art;
  // The size asked for; the tests read the resulting size from the texture itself.
  int width, height;
};
// The same picture appears at 60 and at 200, so a cache that ignored size would show up. The
// raster test also picks entries 0 and 4 by index and repeats their sizes, so reordering this list
// means changing it there too.
const Want kWants[] = {
    {"art/tiles/candy_red.svg", 60, 60},    {"art/tiles/candy_blue.svg", 61, 61}, {"art/tiles/candy_green.svg", 96, 96},
    {"art/tiles/candy_red.svg", 200, 200},  {"art/ui/button_green.svg", 300, 90}, {"art/board/cell_light.svg", 57, 57},
    {"art/map/background_3.svg", 540, 960}, {"art/tiles/cherry.svg", 33, 40},
};

// Draws every texture at its own size, side by side, and reads the frame back.
std::vector<std::uint8_t> DrawAll(engine::OffscreenPainter& painter, const std::vector<engine::TextureRef>& textures,
                                  const engine::DrawParams& params = {}) {
  painter.BeginFrame();
  painter.Clear(engine::Color::Black());
  float x = 0.0f;
  for (const engine::TextureRef& t : textures) {
    // Each picture is 120 wide but the step is 60, so neighbours overlap by half and the draw
    // order affects the result too. Eight pictures end at 7 * 60 + 120 = 540, the full width of
    // the painters used with this list.
    painter.DrawTexture(t, {x, 0.0f, 120.0f, 120.0f}, params);
    x += 60.0f;
  }
  painter.EndFrame();
  SDL_Surface* s = painter.Capture();
  EXPECT_NE(s, nullptr);
  // A fatal gtest assertion needs a function returning void, so failure is recorded above and an
  // empty vector is returned here.
  if (s == nullptr) return {};
  // The pitch is the length of a row in bytes, so pitch times height spans the whole buffer. The
  // bytes are copied because the surface is freed before returning.
  std::vector<std::uint8_t> pixels(static_cast<std::uint8_t*>(s->pixels),
                                   static_cast<std::uint8_t*>(s->pixels) + std::size_t(s->pitch) * std::size_t(s->h));
  SDL_FreeSurface(s);
  return pixels;
}

class RasterTest : public ::testing::Test {
 protected:
  // This must happen before a painter starts SDL video: the dummy driver needs no display. The
  // final 1 replaces a value already in the environment.
  RasterTest() { ::setenv("SDL_VIDEODRIVER", "dummy", 1); }
  // The texture cache is shared by the whole process, so it is emptied to keep one test's textures
  // out of the next. The painters local to the test body are already destroyed by then.
  ~RasterTest() override { engine::Textures::Clear(); }
};

// The serial painter supplies the reference. Every comparison below sets frames from
// worker-rasterised art against frames made from textures that were finished before any drawing
// began.
TEST_F(RasterTest, ArtRasterisedSideBySideIsTheArtRasterisedOneByOne) {
  // One by one: each texture's pixels are asked for as soon as it is handed out.
  engine::OffscreenPainter serialPainter(540, 960);
  ASSERT_TRUE(serialPainter.Ok());
  std::vector<engine::TextureRef> serial;
  std::vector<std::pair<int, int>> sizes;
  for (const Want& w : kWants) {
    serial.push_back(engine::Textures::Get(serialPainter, w.art, w.width, w.height));
    ASSERT_NE(serial.back(), nullptr) << w.art;
    // Asking for the SDL texture makes the rasterising finish here, before the next picture is
    // requested. That is what makes this half serial, and why nothing is pending on the next line.
    ASSERT_NE(serial.back()->Sdl(), nullptr) << w.art;
    EXPECT_FALSE(serial.back()->Pending());
    sizes.emplace_back(serial.back()->Width(), serial.back()->Height());
  }

  // Side by side: all handed out first, drawn while still being rasterised.
  engine::OffscreenPainter parallelPainter(540, 960);
  ASSERT_TRUE(parallelPainter.Ok());
  std::vector<engine::TextureRef> parallel;
  for (const Want& w : kWants) parallel.push_back(engine::Textures::Get(parallelPainter, w.art, w.width, w.height));
  const auto drawn = DrawAll(parallelPainter, parallel);
  for (std::size_t i = 0; i < parallel.size(); ++i) {
    EXPECT_FALSE(parallel[i]->Pending()) << kWants[i].art << ": playing the frame settles it";
    EXPECT_FALSE(parallel[i]->IsPlaceholder()) << kWants[i].art;
    // Sizes are compared with the serial run rather than with the requested ones, so the check
    // holds even where a texture's size differs from the request.
    EXPECT_EQ(std::make_pair(parallel[i]->Width(), parallel[i]->Height()), sizes[i]) << kWants[i].art;
  }
  // Whole frames are compared byte for byte, with no tolerance.
  EXPECT_EQ(drawn, DrawAll(serialPainter, serial)) << "the same pixels either way";

  // A share of a picture (a filled bar) drawn while pending cuts the same texels.
  engine::DrawParams part;
  // The source is given in fractions of the picture. Of a 60-texel width 0.37 is 22.2 texels, so
  // the cut depends on rounding, which has to come out the same whether or not the pixels exist
  // yet.
  part.source = {0.0f, 0.0f, 0.37f, 1.0f};
  std::vector<engine::TextureRef> again;
  // Without emptying the cache, the requests below could return the finished textures from above
  // and nothing would be pending when drawn.
  engine::Textures::Clear();
  for (const Want& w : kWants) again.push_back(engine::Textures::Get(parallelPainter, w.art, w.width, w.height));
  EXPECT_EQ(DrawAll(parallelPainter, again, part), DrawAll(serialPainter, serial, part));

  // A share under a texel draws nothing, and what is drawn after it is drawn
  // from its own pixels (turned, here, from a copy made of the right picture).
  engine::Textures::Clear();
  const engine::TextureRef first = engine::Textures::Get(parallelPainter, kWants[0].art, 60, 60);
  const engine::TextureRef second = engine::Textures::Get(parallelPainter, kWants[4].art, 300, 90);
  engine::DrawParams sliver;
  // A thousandth of a 60-texel width is 0.06 of a texel, too little to draw.
  sliver.source = {0.0f, 0.0f, 0.001f, 1.0f};
  // Draws an optional first picture with the given parameters, then a second one turned by 10
  // degrees. A null first picture is left out, which gives the reference frame.
  auto frame = [](engine::OffscreenPainter& p, const engine::TextureRef* a, const engine::TextureRef& b,
                  const engine::DrawParams& params) {
    p.BeginFrame();
    p.Clear(engine::Color::Black());
    if (a != nullptr) p.DrawTexture(*a, {0.0f, 0.0f, 100.0f, 100.0f}, params);
    engine::DrawParams turned;
    turned.rotation = 10.0f;
    p.DrawTexture(b, {200.0f, 200.0f, 150.0f, 45.0f}, turned);
    p.EndFrame();
    SDL_Surface* s = p.Capture();
    std::vector<std::uint8_t> px(static_cast<std::uint8_t*>(s->pixels),
                                 static_cast<std::uint8_t*>(s->pixels) + std::size_t(s->pitch) * std::size_t(s->h));
    SDL_FreeSurface(s);
    return px;
  };
  // The frame with the sliver must equal one in which the first picture was never submitted. Entry
  // 4 of the serial list is the same button at 300 by 90.
  EXPECT_EQ(frame(parallelPainter, &first, second, sliver), frame(serialPainter, nullptr, serial[4], {}));
}

TEST_F(RasterTest, ArtThatCannotBeRasterisedGivesThePlaceholderAndOneWarning) {
  const std::filesystem::path root = engine::Resources::Root();
  // The process id in the name keeps test runs going on at the same time out of each other's
  // directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tessel-raster-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "art");
  { std::ofstream(dir / "art" / "gone.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32"/>)"; }
  { std::ofstream(dir / "art" / "junk.svg") << "<svg width=\"32\" height=\"32\">\x01\x02<<<>>>&&&"; }
  // The root and the log sink are global to the process, so the old values are kept and put back
  // after drawing.
  engine::Resources::SetRoot(dir);
  std::vector<std::string> lines;
  // The sink writes into a local vector by reference, so it must be replaced before that vector
  // goes out of scope.
  auto previous = engine::SetLogSink([&](engine::LogLevel, std::string_view m) { lines.emplace_back(m); });

  engine::OffscreenPainter painter(540, 960);
  ASSERT_TRUE(painter.Ok());
  // Its size was read, then the file went away before it was rasterised.
  EXPECT_TRUE(engine::Textures::Exists("art/gone.svg"));
  std::filesystem::remove(dir / "art" / "gone.svg");
  // Three different failures: a file whose size is known but which is gone, one with a readable
  // tag followed by junk, and one that never existed.
  std::vector<engine::TextureRef> textures = {engine::Textures::Get(painter, "art/gone.svg", 64, 64),
                                              engine::Textures::Get(painter, "art/junk.svg", 64, 64),
                                              engine::Textures::Get(painter, "art/missing.svg", 64, 64)};
  (void)DrawAll(painter, textures);
  // Drawing has settled the textures while the sink was still collecting, so their warnings are in
  // the list. Restoring the globals before the assertions below means a fatal failure there cannot
  // leave them changed.
  engine::SetLogSink(previous);
  engine::Resources::SetRoot(root);
  std::filesystem::remove_all(dir);

  ASSERT_NE(textures[0], nullptr);
  EXPECT_TRUE(textures[0]->IsPlaceholder());
  EXPECT_NE(textures[0]->Sdl(), nullptr) << "a placeholder is drawn in its place";
  // 64 was asked for, so a width of 16 shows that the placeholder keeps its own size.
  EXPECT_EQ(textures[0]->Width(), 16);
  ASSERT_NE(textures[1], nullptr);
  EXPECT_NE(textures[1]->Sdl(), nullptr) << "junk after a readable tag rasterises to what it can";
  ASSERT_NE(textures[2], nullptr);
  EXPECT_TRUE(textures[2]->IsPlaceholder());
  int gone = 0;
  // The comparison adds 1 for a matching line and 0 otherwise. Only the warning for the vanished
  // file is counted, so messages about the other two do not matter.
  for (const std::string& l : lines) gone += l.find("could not be rasterised: art/gone.svg") != std::string::npos;
  EXPECT_EQ(gone, 1);
}

// The reference is declared outside the block so that it outlives the painter it was made with.
TEST_F(RasterTest, TexturesStillBeingRasterisedOutliveTheirPainterHarmlessly) {
  engine::TextureRef kept;
  {
    engine::OffscreenPainter painter(64, 64);
    ASSERT_TRUE(painter.Ok());
    // A large picture takes longer to rasterise, which makes it likelier that the work is still
    // under way when the painter is forgotten. Nothing here asks for its pixels, so nothing waits
    // for it.
    kept = engine::Textures::Get(painter, "art/map/background_3.svg", 540, 960);
    ASSERT_NE(kept, nullptr);
    // This comes while the painter still exists; it cuts the painter's textures loose even though
    // the test still holds one.
    engine::Textures::Forget(painter);
  }
  // With no renderer left to own a texture, the call returns null instead of finishing the
  // picture.
  EXPECT_EQ(kept->Sdl(), nullptr) << "its painter went: an empty shell";
  EXPECT_TRUE(kept->Empty());
}
