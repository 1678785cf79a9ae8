#include "shell/core/file_io.hpp"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "shell/core/text_codec.hpp"

namespace lindvor::shell {

namespace {

namespace fs = std::filesystem;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string errno_text(int code) {
  return std::generic_category().message(code != 0 ? code : EIO);
}

File open_file(const fs::path& path, const char* mode) {
  // The C library would stop at an embedded NUL and open another file.
  if (path.native().find(fs::path::value_type{0}) != fs::path::string_type::npos) {
    errno = EINVAL;
    return nullptr;
  }
  errno = 0;
#ifdef _WIN32
  const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
  return File(_wfopen(path.c_str(), wide_mode.c_str()));
#else
  return File(std::fopen(path.c_str(), mode));
#endif
}

// Returns false with errno set when the bytes could not be made durable.
bool flush_to_disk(std::FILE* file) {
  if (std::fflush(file) != 0) return false;
#ifdef _WIN32
  return _commit(_fileno(file)) == 0;
#else
  return ::fsync(fileno(file)) == 0;
#endif
}

FileFault fault(FileFault::Stage stage, int code) { return FileFault{stage, errno_text(code)}; }

// A new, exclusively created file in `folder`; nothing (errno set) when none could be made.
std::pair<File, fs::path> create_temporary(const fs::path& folder, const fs::path& name) {
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    fs::path candidate = folder / fs::path(u8".");
    candidate += name;
    candidate += ".lindvor-" + std::to_string(random()) + ".tmp";
    File file = open_file(candidate, "wbx");
    if (file || errno != EEXIST) return {std::move(file), candidate};
  }
  return {File(), fs::path()};
}

}  // namespace

bool is_utf8(std::string_view text) { return utf8_lossy(text) == text; }

fs::path path_from_utf8(std::string_view text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

std::string utf8_from_path(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::variant<Bytes, FileFault> read_whole_file(const fs::path& path) {
  const File file = open_file(path, "rb");
  if (!file) return fault(FileFault::Stage::open, errno);
  Bytes bytes;
  std::uint8_t chunk[64 * 1024];
  while (true) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (got < sizeof chunk) break;
  }
  if (std::ferror(file.get())) return fault(FileFault::Stage::read, errno);
  return bytes;
}

std::optional<FileFault> replace_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
  std::error_code error;
  fs::path target = path;
  if (fs::is_symlink(target, error)) {
    fs::path resolved = fs::canonical(target, error);
    if (!error) target = std::move(resolved);
  }
  const fs::file_status existing = fs::status(target, error);
  if (fs::exists(existing)) {
    // A read-only file or a folder must stay refused although its folder is writable.
    if (!open_file(target, "r+b")) return fault(FileFault::Stage::open, errno);
  }

  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  auto created = create_temporary(folder, target.filename());
  File& file = created.first;
  const fs::path& temporary = created.second;
  if (!file) return fault(FileFault::Stage::open, errno);

  const auto discard = [&file, &temporary](std::string os_text) {
    file.reset();
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return FileFault{FileFault::Stage::write, std::move(os_text)};
  };
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    return discard(errno_text(errno));
  }
  if (!flush_to_disk(file.get())) return discard(errno_text(errno));
  if (std::fclose(file.release()) != 0) return discard(errno_text(errno));
  if (fs::exists(existing)) {
    // The replacement keeps the permissions the user gave the old file.
    fs::permissions(temporary, existing.permissions(), error);
  }
  fs::rename(temporary, target, error);
  if (error) return discard(error.message());
  return std::nullopt;
}

}  // namespace lindvor::shell
