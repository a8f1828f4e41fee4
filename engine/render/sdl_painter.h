// Painters over an SDL renderer: the window (accelerated, software fallback,
// vsync, high-DPI, resizable, fullscreen toggle) and an offscreen surface drawn
// by SDL's software renderer, for headless screenshots and tests.
//
// Draws are recorded during the frame and played at EndFrame, only when they
// differ from the last played frame (or after Invalidate), so an unchanged
// screen is neither redrawn nor presented again. On a target that keeps its
// pixels (the software renderers) only the rectangles that changed are drawn
// again, and only those are shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/painter.h"

#include <SDL_rect.h>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

class SdlPainter : public Painter {
 public:
  ~SdlPainter() override;

  void DrawTexture(const TextureRef& texture, const Rect& dst, const DrawParams& params = {}) override;
  void FillRect(const Rect& dst, Color color) override;
  void PushClip(const Rect& screen) override;
  void PopClip() override;
  void Clear(Color color) override;

  [[nodiscard]] Vec2 OutputSize() const override { return size_; }
  [[nodiscard]] SDL_Renderer* Sdl() const override { return renderer_; }
  [[nodiscard]] int DrawCalls() const override { return drawCalls_; }

  void BeginFrame() override;
  void EndFrame() override;
  void Invalidate() override { invalid_ = true; }

  // --- for tests, screenshots and benchmarks -------------------------------------
  // Whether the last EndFrame played its draws (false: unchanged, skipped).
  [[nodiscard]] bool LastFramePlayed() const { return lastPlayed_; }
  [[nodiscard]] std::int64_t PlayedFrames() const { return playedFrames_; }
  // Of those, the frames that drew only the part of the screen that changed.
  [[nodiscard]] std::int64_t PartialFrames() const { return partialFrames_; }
  // Pixels drawn again by the played frames, whole frames included.
  [[nodiscard]] std::int64_t PixelsDrawn() const { return pixelsDrawn_; }
  // Pixels around what changed in the last played frame (on any target; all of
  // it after Invalidate): how much moved, whether or not it was drawn in part.
  [[nodiscard]] std::int64_t LastChangedPixels() const { return changedPixels_; }
  // The rectangles the last played frame drew (the whole target when it drew all).
  [[nodiscard]] const std::vector<SDL_Rect>& LastParts() const;
  // Commands of the frame's unchanging bottom that the backdrop holds drawn
  // (0: none is kept).
  [[nodiscard]] int BackdropCommands() const;
  // Pictures held stretched to the size they are drawn at, and their bytes.
  [[nodiscard]] int SizedCopies() const;
  [[nodiscard]] std::size_t SizedCopyBytes() const;
  // Distinct textures the last ended frame drew.
  [[nodiscard]] int DistinctTexturesDrawn() const;
  // Names of the textures the last ended frame drew, in drawing order.
  [[nodiscard]] std::vector<std::string> TexturesDrawn() const;
  // The last ended frame as an ARGB8888 surface (the caller frees it), or nullptr.
  [[nodiscard]] SDL_Surface* Capture();
  // Writes the last ended frame as PNG; false (and a log line) on failure.
  bool SavePng(const std::string& path);

 protected:
  SdlPainter() = default;
  // Takes the renderer (freed by Shutdown).
  void Attach(SDL_Renderer* renderer);
  // Frees caches, then the renderer. Derived destructors call it first.
  void Shutdown();
  void RefreshSize();
  // Plays the recorded frame on the renderer if needed; true when it did.
  bool Play(bool force);
  // Shows the played frame; `parts` is where it differs from the last one shown,
  // all of it when empty.
  virtual void Show(const std::vector<SDL_Rect>& parts) { (void)parts; }

 private:
  struct Cmd;
  class Copies;
  void Push(const Cmd& c, const TextureRef* texture);
  // Waits for the recorded frame's pictures still being rasterised.
  void SettlePending();
  // Draws the commands, all of the target or only `within` it; with
  // `backdrop`, its pixels stand for the first `from` commands.
  void Replay(const std::vector<Cmd>& cmds, const SDL_Rect* within = nullptr, SDL_Texture* backdrop = nullptr,
              std::size_t from = 0);
  // How many of the recorded frame's first commands the backdrop holds drawn
  // (0 when it holds none of them, or another bottom).
  [[nodiscard]] std::size_t BackdropFits() const;
  // After a played frame: keeps the bottom that stayed the same for a while
  // drawn aside, so parts drawn again start from it.
  void KeepBackdrop(std::size_t unchanged);
  void DropBackdrop();
  // Drops it and its picture too.
  void FreeBackdrop();
  // Points the recorded frame's stretched and turned pictures at the copies
  // they have (turned ones get one made).
  void TakeCopies();
  // The rectangles where the recorded frame differs from the one on the target,
  // when drawing only those is sound and worth it; notes how much changed.
  bool ChangedParts(std::vector<SDL_Rect>& parts, std::size_t kept);

  SDL_Renderer* renderer_ = nullptr;
  Vec2 size_{};
  std::vector<Cmd> cmds_;
  std::vector<Cmd> played_;
  std::vector<TextureRef> refs_;
  std::vector<TextureRef> playedRefs_;
  std::vector<Rect> clips_;
  std::vector<SDL_Rect> parts_;
  std::unique_ptr<Copies> copies_;
  // The frame's bottom commands that stay the same (the background, what
  // does not move over it), drawn once into a picture of the target's format:
  // a part drawn again copies it and draws only the rest.
  SDL_Texture* backdrop_ = nullptr;
  std::vector<Cmd> backdropCmds_;
  std::vector<TextureRef> backdropRefs_;
  std::int64_t backdropCopyDrops_ = 0;
  std::size_t unchangedMin_ = 0;  // the fewest unchanged bottom commands of the frames since
  int unchangedFrames_ = 0;       // played frames counted into it
  int drawCalls_ = 0;
  std::int64_t playedFrames_ = 0;
  std::int64_t partialFrames_ = 0;
  std::int64_t pixelsDrawn_ = 0;
  std::int64_t changedPixels_ = 0;
  bool invalid_ = true;
  bool lastPlayed_ = false;
  bool inFrame_ = false;
  bool pendingCmds_ = false;

 protected:
  // The target keeps what was drawn on it after it is shown (a software
  // renderer's surface), so a frame may redraw only what changed.
  bool keepsTarget_ = false;
  // The target's pixel format (SDL_PixelFormatEnum), for pictures copied
  // onto it byte for byte; 0 when unknown.
  std::uint32_t targetFormat_ = 0;
};

struct WindowOptions {
  std::string title = "Tessel";
  int width = 540;  // window points; the drawable may have more pixels (high-DPI)
  int height = 960;
  bool vsync = true;
  bool forceSoftware = false;
  bool fullscreen = false;
};

class WindowPainter final : public SdlPainter {
 public:
  // Opens the window; nullptr (and a log line) when no display or renderer works.
  [[nodiscard]] static std::unique_ptr<WindowPainter> Create(const WindowOptions& options);
  ~WindowPainter() override;

  [[nodiscard]] SDL_Window* Window() const { return window_; }
  void ToggleFullscreen();
  [[nodiscard]] bool IsFullscreen() const;
  // Drawable pixels per window point (2 on a typical high-DPI screen).
  [[nodiscard]] float PixelRatio() const;
  [[nodiscard]] bool IsSoftware() const { return software_; }
  [[nodiscard]] bool HasVsync() const { return vsync_; }
  [[nodiscard]] const std::string& RendererName() const { return rendererName_; }
  // Call on resize and exposure events.
  void OnResized();

 protected:
  void Show(const std::vector<SDL_Rect>& parts) override;

 private:
  WindowPainter() = default;
  SDL_Window* window_ = nullptr;
  std::string rendererName_;
  bool software_ = false;
  bool vsync_ = false;
};

class OffscreenPainter final : public SdlPainter {
 public:
  OffscreenPainter(int width, int height);
  ~OffscreenPainter() override;

  [[nodiscard]] bool Ok() const { return Sdl() != nullptr; }
  // The target surface (ARGB8888) as last played.
  [[nodiscard]] SDL_Surface* Surface() const { return surface_; }
  // A pixel of the last played frame; transparent black outside.
  [[nodiscard]] Color PixelAt(int x, int y) const;

 private:
  SDL_Surface* surface_ = nullptr;
};

}  // namespace engine
