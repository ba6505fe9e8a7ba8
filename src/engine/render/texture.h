#pragma once
// Textures: RGBA8 pixels kept on the CPU and uploaded to the GPU lazily, the
// first time something draws with them (so they can be made and edited in
// headless runs and before a context exists). Rows are stored top row first,
// as images are written; texture coordinate v = 0 is the top row.
//
// A texture loaded by key does not hold its pixels longer than needed: with
// a GL context they are decoded at load and dropped once uploaded; without
// one only the image's size is read. Whatever asks for them later (pixels(),
// an edit, an upload into a new context) decodes the file again.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/reflect.h"

namespace engine {

class Texture {
 public:
  enum class Filter { Linear, Nearest };
  enum class Wrap { Repeat, Clamp };

  Texture() = default;
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // From raw RGBA rows (w*h*4 bytes, top row first); null data gives transparent black.
  static std::shared_ptr<Texture> FromRGBA(int w, int h, const uint8_t* rgba, std::string name = {});
  // Decodes a PNG (or any format stb_image reads). On failure returns null
  // and sets err to what is wrong.
  static std::shared_ptr<Texture> FromImage(const std::vector<uint8_t>& bytes, const std::string& name,
                                            std::string& err);
  // A texture of one coverage byte a texel, sampled as white with that
  // alpha (the glyph atlas): a quarter of the memory of RGBA, on the CPU and
  // in the driver. Its pixels, SetPixels and UpdateRegion take rows of w
  // bytes. Starts transparent.
  static std::shared_ptr<Texture> AlphaOnly(int w, int h, std::string name = {});
  bool alphaOnly() const { return channels_ == 1; }
  // A 1x1 opaque white texture, shared: what an untextured draw samples.
  static const std::shared_ptr<Texture>& White();

  const std::string& name() const { return name_; }
  int width() const { return w_; }
  int height() const { return h_; }
  // The pixels, decoded again first when they were dropped; from then on
  // they stay.
  const std::vector<uint8_t>& pixels() const;
  // Whether the pixels are in memory now (tests).
  bool hasPixels() const { return !Dropped(); }

  // Replaces the whole image (the size may change).
  void SetPixels(int w, int h, const uint8_t* rgba);
  // Overwrites a region (x, y from the top-left, rows of w*4 bytes, w for an
  // alpha-only texture). Only the changed rows are sent again at the next
  // draw.
  void UpdateRegion(int x, int y, int w, int h, const uint8_t* rgba);

  Filter filter = Filter::Linear;
  Wrap wrap = Wrap::Repeat;

  // The GL name, uploading first if needed. Needs a current context; 0
  // without one.
  unsigned Bind();
  // Counts uploads (tests check that unchanged textures are not resent).
  int uploadCount() const { return uploads_; }

 private:
  friend class RenderAssets;
  void Release();
  // Decodes the source file into pixels_ when they were dropped or never
  // decoded; false (transparent pixels, one error line) when it fails.
  bool Restore() const;
  std::string name_;
  int w_ = 0, h_ = 0;
  int channels_ = 4;  // bytes a texel: 4 (RGBA) or 1 (alpha only)
  // Whether the pixels are not in memory but in the source file.
  bool Dropped() const { return pixels_.empty() && !sourceKey_.empty() && w_ > 0 && h_ > 0; }
  mutable std::vector<uint8_t> pixels_;
  std::string sourceKey_;  // set when the pixels can be decoded again from this key
  mutable bool dropAfterUpload_ = false;
  unsigned gl_ = 0;
  unsigned generation_ = 0;
  int glW_ = 0, glH_ = 0;
  bool dirty_ = true;
  int dirtyY0_ = 0, dirtyY1_ = 0;  // rows to resend when only a region changed
  bool fullDirty_ = true;
  Filter glFilter_ = Filter::Linear;
  Wrap glWrap_ = Wrap::Repeat;
  bool paramsSet_ = false;  // filter and wrap given to the current GL name
  int uploads_ = 0;
};

template <>
struct AssetTraits<Texture> {
  static const char* Name() { return "texture"; }
};

// Where textures and materials are read from, until the asset system takes
// over: a reader of bytes by key. By default keys are paths under a root
// directory (SetRoot). Loaded assets are cached by key.
class RenderAssets {
 public:
  using Reader = std::function<bool(const std::string& key, std::vector<uint8_t>& out, std::string& err)>;
  static void SetRoot(const std::string& dir);
  static const std::string& root();
  static void SetReader(Reader r);  // null restores the root directory reader
  static bool Read(const std::string& key, std::vector<uint8_t>& out, std::string& err);
  static std::shared_ptr<Texture> LoadTexture(const std::string& key, std::string& err);
  // Forgets the loaded textures and materials (the next load reads the files again).
  static void ClearCache();
  // Registers the "texture", "material" and "mesh" asset resolvers. Called
  // by the renderer; safe to call more than once.
  static void RegisterResolvers();
};

}  // namespace engine
