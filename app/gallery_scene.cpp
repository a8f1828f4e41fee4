// The gallery: every SVG of resources/art in a grid, grouped by folder, with its
// file name under it, so an art regression is visible at a glance.
#include <algorithm>
#include <filesystem>

#include "app/scenes.h"
#include "engine/core/object.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/input/pointer.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/render/world_text.h"

namespace tessel_app {
namespace {

using engine::Color;
using engine::Vec2;

constexpr float kCellHeight = 1.15f;
constexpr float kHeaderHeight = 0.5f;
constexpr float kTopMargin = 0.15f;
constexpr Vec2 kArtBox{0.8f, 0.74f};

std::string Folder(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::vector<std::string> ListArt() {
  std::vector<std::string> out;
  const std::filesystem::path root = engine::Resources::Root() / "art";
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != ".svg") continue;
    out.push_back("art/" + std::filesystem::relative(it->path(), root, ec).generic_string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

void GalleryView::Start() { Build(); }

void GalleryView::Build() {
  engine::World& world = Object().GetWorld();
  engine::SceneObject* root = world.CreateObject("GalleryItems");
  std::string folder = "\x01";
  for (const std::string& path : ListArt()) {
    if (Folder(path) != folder) {
      folder = Folder(path);
      engine::SceneObject* h = world.CreateObject("Header " + folder, root);
      auto* t = h->AddComponent<engine::WorldText>();
      t->text = folder.size() > 4 ? folder.substr(4) : folder;  // drop "art/"
      t->fontSize = 0.22f;
      t->bold = true;
      t->alignment = engine::TextAlign::Left;
      t->pivot = {0.0f, 0.5f};
      t->color = Color::FromHex(0xFFD36E);
      items_.push_back({h, folder, true});
    }
    engine::SceneObject* cell = world.CreateObject(path, root);
    auto* card = world.CreateObject("Card", cell)->AddComponent<engine::SpriteRenderer>();
    card->size = {0.94f, kCellHeight - 0.08f};
    card->color = Color::FromHex(0x2B3142);

    engine::SceneObject* artObject = world.CreateObject("Art", cell);
    artObject->SetLocalPosition({0.0f, 0.1f});
    auto* art = artObject->AddComponent<engine::SpriteRenderer>();
    art->sprite = path;
    art->sortingOrder = 1;
    const float aspect = engine::Textures::Aspect(path);
    art->size =
        aspect >= kArtBox.x / kArtBox.y ? Vec2{kArtBox.x, kArtBox.x / aspect} : Vec2{kArtBox.y * aspect, kArtBox.y};

    engine::SceneObject* labelObject = world.CreateObject("Label", cell);
    labelObject->SetLocalPosition({0.0f, -0.43f});
    auto* label = labelObject->AddComponent<engine::WorldText>();
    const std::string file = path.substr(path.rfind('/') + 1);
    label->text = file.substr(0, file.size() - 4);
    label->fontSize = 0.09f;
    label->color = Color::FromHex(0xD8DCE6);
    label->sortingOrder = 2;
    items_.push_back({cell, path, false});
  }
  Layout();
}

void GalleryView::Layout() {
  const int w = engine::Screen::Width();
  columns_ = std::clamp(w / 130, 3, 10);
  float y = -kTopMargin;
  int column = 0;
  for (const Item& item : items_) {
    if (item.header) {
      if (column != 0) y -= kCellHeight;
      column = 0;
      item.cell->SetLocalPosition({0.08f, y - kHeaderHeight * 0.5f});
      y -= kHeaderHeight;
      continue;
    }
    item.cell->SetLocalPosition({float(column) + 0.5f, y - kCellHeight * 0.5f});
    if (++column == columns_) {
      column = 0;
      y -= kCellHeight;
    }
  }
  if (column != 0) y -= kCellHeight;
  contentHeight_ = -y + kTopMargin;
  laidOutFor_[0] = columns_;
}

float GalleryView::MaxScroll() const {
  const float ppu = float(engine::Screen::Width()) / float(std::max(1, columns_));
  const float visible = float(engine::Screen::Height()) / ppu;
  return std::max(0.0f, contentHeight_ - visible);
}

void GalleryView::SetScroll(float units) { scroll_ = std::clamp(units, 0.0f, MaxScroll()); }

void GalleryView::PlaceCamera() {
  auto* camera = GetComponent<engine::Camera>();
  if (!camera) return;
  const float ppu = float(engine::Screen::Width()) / float(std::max(1, columns_));
  camera->orthographicSize = float(engine::Screen::Height()) / (2.0f * ppu);
  Object().SetPosition({float(columns_) * 0.5f, -camera->orthographicSize - scroll_});
}

void GalleryView::LateUpdate() {
  if (std::clamp(engine::Screen::Width() / 130, 3, 10) != laidOutFor_[0]) Layout();
  const engine::Pointer& in = Object().GetWorld().Input();
  const float ppu = float(engine::Screen::Width()) / float(std::max(1, columns_));
  float scroll = scroll_ - in.WheelDelta() * wheelStep;
  if (in.WentDown()) {
    dragging_ = true;
    lastPointer_ = in.Position();
  }
  if (dragging_ && in.IsDown()) {
    // Content follows the finger: dragging up shows what is further down.
    scroll -= (in.Position().y - lastPointer_.y) / ppu;
    lastPointer_ = in.Position();
  }
  if (in.WentUp() || !in.IsDown()) dragging_ = false;
  SetScroll(scroll);
  PlaceCamera();
}

namespace {

void BuildGallery(engine::World& world) {
  engine::SceneObject* cam = world.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  auto* camera = cam->AddComponent<engine::Camera>();
  camera->backgroundColor = Color::FromHex(0x1B1F2A);
  cam->AddComponent<GalleryView>();
}

}  // namespace

void RegisterGalleryScene() { engine::Scenes::Register(kGalleryScene, BuildGallery); }

}  // namespace tessel_app
