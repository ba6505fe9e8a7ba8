#include "engine/assets/pack.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <set>

#include "engine/assets/resources.h"
#include "engine/dynamic_library.h"
#include "engine/log.h"

namespace engine {

namespace {
// libcrypto, loaded the first time something is hashed (a pack built,
// downloaded or read from the cache): at start its thousands of symbol
// bindings were the largest share of the loader's work, and most runs hash
// nothing.
#define CRYPTO_FUNCTIONS(F) F(md_ctx_new, EVP_MD_CTX_new) F(md_ctx_free, EVP_MD_CTX_free) \
  F(digest_init, EVP_DigestInit_ex) F(digest_update, EVP_DigestUpdate) F(digest_final, EVP_DigestFinal_ex) \
  F(sha256, EVP_sha256)
PASTIME_DL_TABLE(LibCrypto, "libcrypto.so.3", CRYPTO_FUNCTIONS)

// The table when it can be used; else null, and the reason logged once.
const LibCrypto* Crypto() {
  const LibCrypto& c = LibCrypto::Get();
  if (c.error.empty()) return &c;
  static const bool logged = (Log::Error("hashing: " + c.error + "; no pack can be checked"), true);
  (void)logged;
  return nullptr;
}
}  // namespace

Sha256::Sha256() : ctx_(nullptr) {
  if (const LibCrypto* c = Crypto()) {
    ctx_ = c->md_ctx_new();
    if (ctx_) c->digest_init(static_cast<EVP_MD_CTX*>(ctx_), c->sha256(), nullptr);
  }
}
Sha256::~Sha256() {
  if (ctx_) Crypto()->md_ctx_free(static_cast<EVP_MD_CTX*>(ctx_));
}
void Sha256::Update(const void* data, size_t n) {
  if (ctx_) Crypto()->digest_update(static_cast<EVP_MD_CTX*>(ctx_), data, n);
}
std::string Sha256::FinalHex() {
  // Without libcrypto the digest is empty, which matches no recorded one.
  if (!ctx_) return {};
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  Crypto()->digest_final(static_cast<EVP_MD_CTX*>(ctx_), md, &len);
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < len; ++i) {
    out += kHex[md[i] >> 4];
    out += kHex[md[i] & 15];
  }
  return out;
}
std::string Sha256::Hex(const void* data, size_t n) {
  Sha256 h;
  h.Update(data, n);
  return h.FinalHex();
}

namespace {
// libarchive, loaded the first time a pack is read or written rather than
// at every start: it brings a dozen libraries (ICU, libxml2, the
// compressors), and most runs never touch a pack.
#define ARCHIVE_FUNCTIONS(F) F(entry_filetype, archive_entry_filetype) F(entry_free, archive_entry_free) \
  F(entry_hardlink, archive_entry_hardlink) F(entry_new, archive_entry_new) \
  F(entry_pathname, archive_entry_pathname) F(entry_pathname_utf8, archive_entry_pathname_utf8) \
  F(entry_set_filetype, archive_entry_set_filetype) F(entry_set_mtime, archive_entry_set_mtime) \
  F(entry_set_perm, archive_entry_set_perm) F(entry_set_size, archive_entry_set_size) \
  F(entry_size, archive_entry_size) F(entry_size_is_set, archive_entry_size_is_set) \
  F(entry_symlink, archive_entry_symlink) F(entry_update_pathname_utf8, archive_entry_update_pathname_utf8) \
  F(error_string, archive_error_string) F(read_data_block, archive_read_data_block) \
  F(read_free, archive_read_free) F(read_new, archive_read_new) \
  F(read_next_header, archive_read_next_header) F(read_open_memory, archive_read_open_memory) \
  F(read_support_filter_gzip, archive_read_support_filter_gzip) \
  F(read_support_format_tar, archive_read_support_format_tar) \
  F(write_add_filter_gzip, archive_write_add_filter_gzip) F(write_close, archive_write_close) \
  F(write_data, archive_write_data) F(write_free, archive_write_free) F(write_header, archive_write_header) \
  F(write_new, archive_write_new) F(write_open, archive_write_open) \
  F(write_set_bytes_in_last_block, archive_write_set_bytes_in_last_block) \
  F(write_set_format_pax_restricted, archive_write_set_format_pax_restricted) \
  F(write_set_options, archive_write_set_options)
PASTIME_DL_TABLE(LibArchive, "libarchive.so.13", ARCHIVE_FUNCTIONS)
const LibArchive& Lib() { return LibArchive::Get(); }
}  // namespace

namespace {
using ArchivePtr = std::unique_ptr<archive, int (*)(archive*)>;

// Returning n tells libarchive that the whole block was taken. The vector must outlive the writer,
// because closing the archive still sends data here.
la_ssize_t WriteToVector(archive*, void* client, const void* buf, size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(client);
  const auto* p = static_cast<const uint8_t*>(buf);
  out->insert(out->end(), p, p + n);
  return static_cast<la_ssize_t>(n);
}

// The entry's path as stored, minus a leading "./" that archivers like to
// add, and minus a directory's trailing "/".
std::string EntryPath(archive_entry* e, bool isDir) {
  const char* p = Lib().entry_pathname_utf8(e);
  if (!p) p = Lib().entry_pathname(e);
  std::string s = p ? p : "";
  while (s.rfind("./", 0) == 0) s.erase(0, 2);
  if (isDir)
    while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// libarchive leaves the message null for some failures.
std::string ErrText(archive* a) {
  const char* m = Lib().error_string(a);
  return m ? m : "unknown error";
}

// Limits every file system here accepts.
bool TooLong(const std::string& path) {
  if (path.size() > 1024) return true;
  size_t start = 0;
  for (;;) {
    // Measures one path component per round, in bytes. For "ab/cde" the first is 2 - 0 = 2 long,
    // then start becomes 3 and the last is 6 - 3 = 3 long.
    size_t end = path.find('/', start);
    if ((end == std::string::npos ? path.size() : end) - start > 255) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

// Walks an archive in memory, checking each entry before the callback sees
// it. The callback reads the entry's data from the archive.
bool ForEachEntry(const void* data, size_t size, const std::string& name, std::string* err,
                  const PackLimits& limits,
                  const std::function<bool(const std::string& path, bool isDir, archive* a)>& onEntry) {
  auto fail = [&](const std::string& what) {
    if (err) *err = "pack " + name + ": " + what;
    return false;
  };
  if (!Lib().error.empty()) return fail(Lib().error);
  ArchivePtr a(Lib().read_new(), Lib().read_free);
  Lib().read_support_filter_gzip(a.get());
  Lib().read_support_format_tar(a.get());
  if (Lib().read_open_memory(a.get(), data, size) != ARCHIVE_OK)
    return fail("not a readable archive (" + ErrText(a.get()) + ")");
  std::set<std::string> seen, files, dirs;
  uint64_t total = 0;
  size_t count = 0;
  for (;;) {
    archive_entry* e = nullptr;
    int r = Lib().read_next_header(a.get(), &e);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
      return fail("corrupt archive (" + ErrText(a.get()) + ")");
    }
    if (++count > limits.maxEntries) return fail("too many entries");
    mode_t type = Lib().entry_filetype(e);
    bool isDir = type == AE_IFDIR;
    std::string path = EntryPath(e, isDir);
    if (Lib().entry_hardlink(e) || Lib().entry_symlink(e) || type == AE_IFLNK)
      return fail("entry " + Quote(path) + " is a link");
    if (type != AE_IFREG && !isDir) return fail("entry " + Quote(path) + " is not a plain file");
    if (!Resources::IsSafeRelativePath(path))
      return fail("entry " + Quote(path) + " escapes the pack directory");
    if (!seen.insert(path).second) return fail("entry " + Quote(path) + " appears twice");
    if (TooLong(path)) return fail("entry " + Quote(path.substr(0, 64) + "...") + " has too long a path");
    // A file and a directory of the same path cannot both be unpacked.
    if (files.count(path) || (!isDir && dirs.count(path)))
      return fail("entry " + Quote(path) + " clashes with another entry of the same path");
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
      std::string parent = path.substr(0, slash);
      if (files.count(parent)) return fail("entry " + Quote(path) + " lies inside the file " + Quote(parent));
      dirs.insert(parent);
    }
    (isDir ? dirs : files).insert(path);
    if (!isDir) {
      int64_t declared = Lib().entry_size_is_set(e) ? Lib().entry_size(e) : 0;
      if (declared < 0 || static_cast<uint64_t>(declared) > limits.maxEntryBytes)
        return fail("entry " + Quote(path) + " is too large");
      total += static_cast<uint64_t>(declared);
      if (total > limits.maxTotalBytes) return fail("the unpacked content is too large");
    }
    if (!onEntry(path, isDir, a.get())) return false;
  }
  return true;
}

// Reads the current entry's data, at most `limit` bytes.
bool ReadEntryData(archive* a, const std::string& name, const std::string& path, uint64_t limit,
                   const std::function<bool(const void*, size_t)>& sink, std::string* err) {
  uint64_t got = 0;
  for (;;) {
    const void* buf;
    size_t n;
    la_int64_t off;
    int r = Lib().read_data_block(a, &buf, &n, &off);
    if (r == ARCHIVE_EOF) return true;
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
      if (err) *err = "pack " + name + ": corrupt data of entry " + Quote(path) + " (" + ErrText(a) + ")";
      return false;
    }
    got += n;
    if (got > limit) {
      if (err) *err = "pack " + name + ": entry " + Quote(path) + " is larger than its header says";
      return false;
    }
    if (n && !sink(buf, n)) return false;
  }
}
}  // namespace

bool WritePack(const std::vector<PackFile>& files, std::vector<uint8_t>* out, std::string* err) {
  std::vector<const PackFile*> sorted;
  for (const auto& f : files) sorted.push_back(&f);
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->path < b->path; });
  out->clear();
  if (!Lib().error.empty()) {
    if (err) *err = "cannot start the archive: " + Lib().error;
    return false;
  }
  ArchivePtr a(Lib().write_new(), Lib().write_free);
  Lib().write_set_format_pax_restricted(a.get());
  Lib().write_add_filter_gzip(a.get());
  Lib().write_set_options(a.get(), "gzip:!timestamp");
  Lib().write_set_bytes_in_last_block(a.get(), 1);
  if (Lib().write_open(a.get(), out, nullptr, WriteToVector, nullptr) != ARCHIVE_OK) {
    if (err) *err = "cannot start the archive: " + ErrText(a.get());
    return false;
  }
  for (const PackFile* f : sorted) {
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> e(Lib().entry_new(), Lib().entry_free);
    Lib().entry_update_pathname_utf8(e.get(), f->path.c_str());
    Lib().entry_set_filetype(e.get(), AE_IFREG);
    Lib().entry_set_perm(e.get(), 0644);
    Lib().entry_set_size(e.get(), static_cast<la_int64_t>(f->data.size()));
    Lib().entry_set_mtime(e.get(), 0, 0);
    if (Lib().write_header(a.get(), e.get()) != ARCHIVE_OK ||
        (!f->data.empty() && Lib().write_data(a.get(), f->data.data(), f->data.size()) !=
                                 static_cast<la_ssize_t>(f->data.size()))) {
      if (err) *err = "cannot add " + f->path + ": " + ErrText(a.get());
      return false;
    }
  }
  if (Lib().write_close(a.get()) != ARCHIVE_OK) {
    if (err) *err = "cannot finish the archive: " + ErrText(a.get());
    return false;
  }
  return true;
}

std::optional<std::map<std::string, std::vector<uint8_t>>> ReadPack(const void* data, size_t size,
                                                                    const std::string& name, std::string* err,
                                                                    const PackLimits& limits) {
  std::map<std::string, std::vector<uint8_t>> files;
  bool ok = ForEachEntry(data, size, name, err, limits, [&](const std::string& path, bool isDir, archive* a) {
    if (isDir) return true;
    // Creates the map element before any data arrives, so an empty file still appears in the
    // result, with zero bytes.
    auto& bytes = files[path];
    return ReadEntryData(
        a, name, path, limits.maxEntryBytes,
        [&](const void* p, size_t n) {
          bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
          return true;
        },
        err);
  });
  if (!ok) return std::nullopt;
  return files;
}

namespace {
std::string WriteError(int e) {
  if (e == ENOSPC || e == EDQUOT) return "the disk is full";
  return std::strerror(e);
}

// Creates each missing directory of `rel` below `dir`. Paths were checked
// and links are never written, so nothing here can leave `dir`.
bool MakeDirs(const std::string& dir, const std::string& rel, bool includeLast, std::string* why) {
  // With rel "a/b/c.txt" and includeLast false this makes "a" and "a/b" and stops at the file
  // name. With includeLast true the last component is made as well, which is what a directory
  // entry needs.
  size_t pos = 0;
  for (;;) {
    size_t slash = rel.find('/', pos);
    if (slash == std::string::npos) {
      if (!includeLast) return true;
      slash = rel.size();
    }
    std::string p = dir + "/" + rel.substr(0, slash);
    // An existing path is no error here, since many entries share parents; the check below then
    // makes sure that it is a directory.
    if (mkdir(p.c_str(), 0755) != 0 && errno != EEXIST) {
      *why = WriteError(errno);
      return false;
    }
    struct stat st;
    // lstat does not follow links, so a symbolic link that points to a directory is refused too.
    if (lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      *why = "a file is in the way";
      return false;
    }
    if (slash >= rel.size()) return true;
    pos = slash + 1;
  }
}

}  // namespace

bool SyncDirectory(const std::string& dir, std::string* err) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || fsync(fd) != 0) {
    if (err) *err = "cannot sync " + dir + ": " + WriteError(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  close(fd);
  return true;
}

bool ExtractPack(const void* data, size_t size, const std::string& name, const std::string& dir,
                 std::string* err, const PackLimits& limits, std::map<std::string, ExtractedFile>* files) {
  std::set<std::string> dirs = {dir};
  bool ok = ForEachEntry(data, size, name, err, limits, [&](const std::string& path, bool isDir, archive* a) {
    std::string why;
    if (!MakeDirs(dir, path, isDir, &why)) {
      if (err) *err = "pack " + name + ": cannot create the directory of " + Quote(path) + ": " + why;
      return false;
    }
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
      dirs.insert(dir + "/" + path.substr(0, slash));
    if (isDir) {
      dirs.insert(dir + "/" + path);
      return true;
    }
    std::string full = dir + "/" + path;
    int fd = open(full.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (err) *err = "pack " + name + ": cannot write " + Quote(path) + ": " + WriteError(errno);
      return false;
    }
    Sha256 hash;
    uint64_t written = 0;
    bool ok = ReadEntryData(
        a, name, path, limits.maxEntryBytes,
        [&](const void* p, size_t n) {
          hash.Update(p, n);
          written += n;
          const char* c = static_cast<const char*>(p);
          while (n > 0) {
            ssize_t w = write(fd, c, n);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
              if (err)
                *err = "pack " + name + ": cannot write " + Quote(path) + ": " +
                       WriteError(w < 0 ? errno : ENOSPC);
              return false;
            }
            c += w;
            n -= static_cast<size_t>(w);
          }
          return true;
        },
        err);
    // On the disk before the pack's directory is renamed into place: a power
    // cut must not leave an installed pack of empty or short files.
    if (ok && fsync(fd) != 0) {
      if (err) *err = "pack " + name + ": cannot write " + Quote(path) + ": " + WriteError(errno);
      ok = false;
    }
    // Space is sometimes only found missing when the file is closed.
    if (close(fd) != 0 && ok) {
      if (err) *err = "pack " + name + ": cannot write " + Quote(path) + ": " + WriteError(errno);
      ok = false;
    }
    if (ok && files) (*files)[path] = {written, hash.FinalHex()};
    return ok;
  });
  if (!ok) return false;
  for (const std::string& d : dirs)
    if (!SyncDirectory(d, err)) return false;
  return true;
}

}  // namespace engine
