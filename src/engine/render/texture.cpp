#include "engine/render/texture.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>

#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/render/gl.h"

// The implementations come from Debian's libstb (linked by the engine).
#include <stb_image.h>

namespace engine {

Texture::~Texture() { Release(); }

void Texture::Release() {
  // A GL name means something only in the context that made it. After a context change the same
  // number may belong to another texture, so a name from an older generation is dropped without a
  // delete call.
  if (gl_ && generation_ == gl::Generation() && gl::ContextAlive()) glDeleteTextures(1, &gl_);
  gl_ = 0;
}

std::shared_ptr<Texture> Texture::FromRGBA(int w, int h, const uint8_t* rgba, std::string name) {
  auto t = std::make_shared<Texture>();
  t->name_ = std::move(name);
  t->SetPixels(w, h, rgba);
  return t;
}

std::shared_ptr<Texture> Texture::AlphaOnly(int w, int h, std::string name) {
  auto t = std::make_shared<Texture>();
  t->name_ = std::move(name);
  t->channels_ = 1;
  t->SetPixels(w, h, nullptr);
  return t;
}

std::shared_ptr<Texture> Texture::FromImage(const std::vector<uint8_t>& bytes, const std::string& name,
                                            std::string& err) {
  int w = 0, h = 0, n = 0;
  if (bytes.empty()) {
    err = "the file is empty";
    return nullptr;
  }
  // The final 4 makes stb_image return four channels whatever the file holds, which is the layout
  // FromRGBA expects. FromRGBA copies the pixels, so the decoded buffer can be freed right after.
  stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!data) {
    err = std::string("not a readable image (") + stbi_failure_reason() + ")";
    return nullptr;
  }
  auto t = FromRGBA(w, h, data, name);
  stbi_image_free(data);
  return t;
}

const std::shared_ptr<Texture>& Texture::White() {
  static const uint8_t px[4] = {255, 255, 255, 255};
  static std::shared_ptr<Texture> white = [] {
    auto t = FromRGBA(1, 1, px, "white");
    t->filter = Filter::Nearest;
    return t;
  }();
  return white;
}

const std::vector<uint8_t>& Texture::pixels() const {
  Restore();
  // Something reads them: they stay from now on.
  dropAfterUpload_ = false;
  return pixels_;
}

bool Texture::Restore() const {
  if (!Dropped()) return true;
  std::vector<uint8_t> bytes;
  std::string err;
  int w = 0, h = 0, n = 0;
  stbi_uc* data = nullptr;
  if (RenderAssets::Read(sourceKey_, bytes, err)) {
    data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!data) err = std::string("not a readable image (") + stbi_failure_reason() + ")";
  }
  pixels_.assign(size_t(w_) * h_ * 4, 0);
  bool ok = data && w == w_ && h == h_;
  if (data && !ok) err = "the image changed size since it was loaded";
  if (ok) std::memcpy(pixels_.data(), data, pixels_.size());
  if (data) stbi_image_free(data);
  if (!ok) Log::Error("texture " + name_ + ": cannot decode " + sourceKey_ + " again: " + err);
  return ok;
}

void Texture::SetPixels(int w, int h, const uint8_t* rgba) {
  dropAfterUpload_ = false;
  sourceKey_.clear();
  w_ = std::max(0, w);
  h_ = std::max(0, h);
  pixels_.assign(size_t(w_) * h_ * channels_, 0);
  if (rgba && !pixels_.empty()) std::memcpy(pixels_.data(), rgba, pixels_.size());
  dirty_ = fullDirty_ = true;
}

void Texture::UpdateRegion(int x, int y, int w, int h, const uint8_t* rgba) {
  if (!rgba || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > w_ || y + h > h_) {
    Log::Error("texture " + name_ + ": region outside the image, update skipped");
    return;
  }
  // An edited texture keeps its pixels: the file no longer has them.
  Restore();
  dropAfterUpload_ = false;
  sourceKey_.clear();
  const size_t c = size_t(channels_);
  for (int r = 0; r < h; ++r)
    std::memcpy(&pixels_[(size_t(y + r) * w_ + x) * c], rgba + size_t(r) * w * c, size_t(w) * c);
  if (!dirty_) {
    dirtyY0_ = y;
    dirtyY1_ = y + h;
  } else if (!fullDirty_) {
    dirtyY0_ = std::min(dirtyY0_, y);
    dirtyY1_ = std::max(dirtyY1_, y + h);
  }
  dirty_ = true;
}

unsigned Texture::Bind() {
  if (!gl::ContextAlive()) return 0;
  if (gl_ && generation_ != gl::Generation()) gl_ = 0;  // made in a context that is gone
  if (!gl_) {
    glGenTextures(1, &gl_);
    generation_ = gl::Generation();
    dirty_ = fullDirty_ = true;
    glW_ = glH_ = -1;
    paramsSet_ = false;
  }
  glBindTexture(GL_TEXTURE_2D, gl_);
  if (!paramsSet_ || glFilter_ != filter || glWrap_ != wrap) {
    paramsSet_ = true;
    GLint f = filter == Filter::Linear ? GL_LINEAR : GL_NEAREST;
    GLint wr = wrap == Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wr);
    glFilter_ = filter;
    glWrap_ = wrap;
    if (channels_ == 1) {
      // One red byte read as white with that alpha.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    }
  }
  if (dirty_) {
    Restore();
    glPixelStorei(GL_UNPACK_ALIGNMENT, channels_ == 1 ? 1 : 4);
    const uint8_t* data = pixels_.empty() ? nullptr : pixels_.data();
    const bool alpha = channels_ == 1;
    const GLenum format = alpha ? GL_RED : GL_RGBA;
    if (fullDirty_ || glW_ != w_ || glH_ != h_) {
      static const uint8_t kClear = 0;
      glTexImage2D(GL_TEXTURE_2D, 0, alpha ? GL_R8 : GL_RGBA8, std::max(w_, 1), std::max(h_, 1), 0, format,
                   GL_UNSIGNED_BYTE, w_ && h_ ? data : alpha ? &kClear : Texture::White()->pixels_.data());
      glW_ = w_;
      glH_ = h_;
    } else if (dirtyY1_ > dirtyY0_) {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, dirtyY0_, w_, dirtyY1_ - dirtyY0_, format, GL_UNSIGNED_BYTE,
                      data + size_t(dirtyY0_) * w_ * channels_);
    }
    ++uploads_;
    dirty_ = fullDirty_ = false;
    dirtyY0_ = dirtyY1_ = 0;
    if (dropAfterUpload_ && !sourceKey_.empty()) {
      std::vector<uint8_t>().swap(pixels_);
    }
  }
  return gl_;
}

// ---------------- assets ----------------

namespace {
std::string g_root = ".";
RenderAssets::Reader g_reader;
// Weak pointers let a texture die with its last user; its entry then fails to lock and LoadTexture
// reads the file again.
std::map<std::string, std::weak_ptr<Texture>>& TextureCache() {
  static std::map<std::string, std::weak_ptr<Texture>> c;
  return c;
}

bool ReadFromRoot(const std::string& key, std::vector<uint8_t>& out, std::string& err) {
  // Two dots in a row anywhere are refused, even inside a file name such as "a..b.png".
  if (key.empty() || key[0] == '/' || key.find("..") != std::string::npos) {
    err = "not a resource path";
    return false;
  }
  return ReadFileBytes(g_root + "/" + key, out, err);
}
}  // namespace

void RenderAssets::SetRoot(const std::string& dir) { g_root = dir.empty() ? "." : dir; }
const std::string& RenderAssets::root() { return g_root; }
void RenderAssets::SetReader(Reader r) { g_reader = std::move(r); }

bool RenderAssets::Read(const std::string& key, std::vector<uint8_t>& out, std::string& err) {
  return g_reader ? g_reader(key, out, err) : ReadFromRoot(key, out, err);
}

std::shared_ptr<Texture> RenderAssets::LoadTexture(const std::string& key, std::string& err) {
  auto& cache = TextureCache();
  if (auto it = cache.find(key); it != cache.end())
    if (auto t = it->second.lock()) return t;
  std::vector<uint8_t> bytes;
  if (!Read(key, bytes, err)) return nullptr;
  std::shared_ptr<Texture> t;
  if (gl::ContextAlive()) {
    // Decoded now (the first draw comes soon), dropped once on the GPU.
    t = Texture::FromImage(bytes, key, err);
    if (!t) return nullptr;
  } else {
    // Nothing may ever draw it: the size is all that is read now.
    int w = 0, h = 0, n = 0;
    if (bytes.empty() || !stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n)) {
      err = bytes.empty() ? "the file is empty"
                          : std::string("not a readable image (") + stbi_failure_reason() + ")";
      return nullptr;
    }
    t = std::make_shared<Texture>();
    t->name_ = key;
    t->w_ = w;
    t->h_ = h;
  }
  t->sourceKey_ = key;
  t->dropAfterUpload_ = true;
  cache[key] = t;
  return t;
}

void ClearMaterialCache();  // material.cpp

// Textures still in use stay alive, but loading their key again makes a separate object.
void RenderAssets::ClearCache() {
  TextureCache().clear();
  ClearMaterialCache();
}

}  // namespace engine
