#include "shell/core/file_io.hpp"

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <share.h>
#else
#include <unistd.h>
#endif

#include "shell/core/system_files.hpp"
#include "shell/core/text_codec.hpp"

namespace lindvor::shell {

namespace {

namespace fs = std::filesystem;

std::string errno_text(int code) {
  return std::generic_category().message(code != 0 ? code : EIO);
}

// The C library would stop at an embedded NUL and reach another file.
bool holds_nul(const fs::path& path) {
  return path.native().find(fs::path::value_type{0}) != fs::path::string_type::npos;
}

File open_file(const fs::path& path, const char* mode) {
  if (holds_nul(path)) {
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

// Nobody else may hold it open to read what is written later: on POSIX only the owner
// may open it; Windows gives it the folder's access rights, so it is shared with nobody
// while it is open.
File open_private_exclusive(const fs::path& path) {
  errno = 0;
#ifdef _WIN32
  const int fd = _wsopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _SH_DENYRW,
                         _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  File file(_fdopen(fd, "wb"));
  const auto close_fd = [fd] { _close(fd); };
#else
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return nullptr;
  File file(::fdopen(fd, "wb"));
  const auto close_fd = [fd] { ::close(fd); };
#endif
  if (!file) {
    const int code = errno;
    close_fd();
    errno = code;
  }
  return file;
}

}  // namespace

void FileCloser::operator()(std::FILE* file) const { std::fclose(file); }

TemporaryFile create_private_temporary(const fs::path& folder) {
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    // Short, so that any name the folder accepts for the target can be saved beside it.
    char name[32];
    std::snprintf(name, sizeof name, ".lindvor-%08x%08x.tmp", random(), random());
    fs::path candidate = folder / name;
    File file = open_private_exclusive(candidate);
    if (file || errno != EEXIST) return {std::move(file), std::move(candidate)};
  }
  return {};
}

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
  if (holds_nul(path)) return fault(FileFault::Stage::open, EINVAL);
  // Through a symbolic link to its target, where a write in place would go.
  const fs::path target = real_path(path).value_or(path);
  // A read-only file or a folder must stay refused although its folder is writable.
  if (!open_file(target, "r+b") && errno != ENOENT) return fault(FileFault::Stage::open, errno);

  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  TemporaryFile created = create_private_temporary(folder);
  File& file = created.file;
  const fs::path& temporary = created.path;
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
  if (const std::error_code error = move_into_place(temporary, target)) return discard(error.message());
  return std::nullopt;
}

}  // namespace lindvor::shell
