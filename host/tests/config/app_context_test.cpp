/*
 * Checks the AppContext that build_app_context makes from a one-file page table. It covers the
 * product identity and the single main window. It checks that the page bytes are referenced, not
 * copied, and that the window icon equals the 16x16 image decoded here from icons/icon.ico. It
 * also checks that building is repeatable and ignores the working directory. Further tests cover
 * SemVer::parse, shell::Url::parse and main_window_settings.
 */
#include "config/build_app_context.hpp"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "param_name.hpp"

namespace {

using lindvor::config::build_app_context;
using lindvor::shell::AppContext;
using lindvor::shell::PageFileRecord;
using lindvor::shell::PageFileTable;
using lindvor::shell::SemVer;
using lindvor::shell::WindowSettings;

// The bytes are never inflated; they serve only to check that the context points at this very
// storage.
const std::array<std::uint8_t, 3> page_bytes = {1, 2, 3};
const std::array<PageFileRecord, 1> page_records = {PageFileRecord{"/index.html", page_bytes}};

// The third member maps /index.html to a hash; no test reads it back.
PageFileTable sample_page_files() { return PageFileTable{page_records, {"sha256-a"}, {{"/index.html", {"sha256-b"}}}}; }

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ICO fields are little-endian and PNG chunk fields big-endian; e.g. bytes 0x10 0x00 read by le16
// give 16.
std::uint32_t le16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) { return le16(b, at) | (le16(b, at + 2) << 16); }
std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// The 16x16 entry of an .ico holding PNG images, decoded to RGBA without help
// from the code under test.
std::vector<std::uint8_t> decode_ico_16(const std::vector<std::uint8_t>& ico) {
  std::vector<std::uint8_t> png;
  // An ICO header is 6 bytes with the image count at offset 4. Each 16-byte directory entry holds
  // the width and height in its first two bytes, the data size at +8 and the data offset at +12.
  // When several entries are 16x16, the last one is kept.
  for (std::uint32_t i = 0; i < le16(ico, 4); ++i) {
    const std::size_t entry = 6 + 16 * i;
    if (ico[entry] == 16 && ico[entry + 1] == 16) {
      const auto begin = ico.begin() + le32(ico, entry + 12);
      png.assign(begin, begin + le32(ico, entry + 8));
    }
  }
  // A PNG starts with the byte 0x89 followed by "PNG"; bytes 1 to 3 are compared.
  EXPECT_EQ(png.size() > 8 ? std::string(png.begin() + 1, png.begin() + 4) : "", "PNG");
  std::vector<std::uint8_t> idat;
  // Chunks start after the 8-byte signature. Each is length, type, data and CRC, so the next one
  // starts 12 + length bytes further on.
  for (std::size_t at = 8; at + 8 <= png.size();) {
    const std::uint32_t length = be32(png, at);
    const std::string kind(png.begin() + at + 4, png.begin() + at + 8);
    // IHDR data holds the width at offset 0 and the height at offset 4, then the bit depth and the
    // colour type; 6 means RGBA.
    if (kind == "IHDR") {
      EXPECT_EQ(be32(png, at + 8), 16u);
      EXPECT_EQ(be32(png, at + 12), 16u);
      EXPECT_EQ(png[at + 16], 8);  // bit depth
      EXPECT_EQ(png[at + 17], 6);  // RGBA
    }
    // The zlib stream may span several IDAT chunks, so their data is concatenated before
    // inflating.
    if (kind == "IDAT") idat.insert(idat.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
    at += 12 + length;
  }
  constexpr std::size_t stride = 16 * 4;
  // Each row is one filter byte plus 16 pixels of 4 bytes: 16 * 65 = 1040 bytes.
  std::vector<std::uint8_t> raw(16 * (stride + 1));
  // zlib's sizes are 32 bits on Windows; an icon's fit.
  uLongf raw_size = static_cast<uLongf>(raw.size());
  EXPECT_EQ(uncompress(raw.data(), &raw_size, idat.data(), static_cast<uLong>(idat.size())), Z_OK);
  // The size must be exact; a shorter stream would leave rows undecoded.
  EXPECT_EQ(raw_size, raw.size());

  std::vector<std::uint8_t> rgba(16 * stride);
  for (std::size_t y = 0; y < 16; ++y) {
    // Rows are unfiltered in place. a is the byte one pixel (4 bytes) to the left, b the byte
    // above and c the byte above-left. Filter types 0 to 4 are none, sub, up, average and Paeth,
    // whose ties prefer a, then b.
    const std::uint8_t filter = raw[y * (stride + 1)];
    for (std::size_t x = 0; x < stride; ++x) {
      const int a = x >= 4 ? rgba[y * stride + x - 4] : 0;
      const int b = y > 0 ? rgba[(y - 1) * stride + x] : 0;
      const int c = x >= 4 && y > 0 ? rgba[(y - 1) * stride + x - 4] : 0;
      const int p = a + b - c;
      const int paeth = (std::abs(p - a) <= std::abs(p - b) && std::abs(p - a) <= std::abs(p - c)) ? a
                        : std::abs(p - b) <= std::abs(p - c)                                        ? b
                                                                                                    : c;
      const int predictor[] = {0, a, b, (a + b) / 2, paeth};
      // The uint8 cast wraps the sum modulo 256; e.g. 200 + 100 stores 44.
      rgba[y * stride + x] = static_cast<std::uint8_t>(raw[y * (stride + 1) + 1 + x] + predictor[filter]);
    }
  }
  return rgba;
}

class app_context : public ::testing::Test {
 protected:
  // Each test gets a freshly built context.
  AppContext context = build_app_context(sample_page_files());
};

TEST_F(app_context, carries_the_product_identity) {
  const auto& settings = context.settings;
  EXPECT_EQ(settings.display_name, "Tarvesk Lindvor");
  EXPECT_EQ(settings.app_version, "0.1.0");
  // Only the form of the id is fixed: two lower-case letters, then two dotted lower-case words.
  EXPECT_TRUE(std::regex_match(settings.app_id, std::regex("[a-z]{2}\\.[a-z]+\\.[a-z]+"))) << settings.app_id;
  EXPECT_EQ(settings.page_dir, "../dist");
  EXPECT_EQ(settings.icon_files, std::vector<std::filesystem::path>{"icons/icon.ico"});
  EXPECT_EQ(settings.dev_server_url.scheme, "http");
  EXPECT_EQ(settings.dev_server_url.host, "localhost");
  EXPECT_EQ(settings.dev_server_url.port, 5173);
  EXPECT_EQ(settings.dev_server_url.path, "/");
  EXPECT_EQ(settings.security, lindvor::shell::SecuritySettings{});
  EXPECT_TRUE(settings.command_set_settings.empty());

  EXPECT_EQ(context.package.name, "Tarvesk Lindvor");
  EXPECT_EQ(context.package.version, (SemVer{0, 1, 0, "", ""}));
  EXPECT_EQ(context.package.authors, "Tarvesk");
  EXPECT_EQ(context.package.description, "Tarvesk Lindvor");
  EXPECT_EQ(context.package.package_name, "tarvesk-lindvor");
}

TEST_F(app_context, holds_exactly_the_main_window) {
  ASSERT_EQ(context.settings.windows.size(), 1u);
  const WindowSettings& window = context.settings.windows.front();
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.url, "index.html");
  EXPECT_EQ(window.title, "Tarvesk Lindvor");
  EXPECT_EQ(window.width, 1200);
  EXPECT_EQ(window.height, 820);
  EXPECT_EQ(window.min_width, 980);
  EXPECT_EQ(window.min_height, 680);
  EXPECT_EQ(window.max_width, std::nullopt);
  EXPECT_EQ(window.max_height, std::nullopt);
  EXPECT_EQ(window.x, std::nullopt);
  EXPECT_TRUE(window.resizable && window.maximizable && window.decorations && window.visible && window.create);
  EXPECT_FALSE(window.maximized || window.fullscreen || window.center || window.skip_taskbar ||
               window.use_https_scheme || window.javascript_disabled);
  EXPECT_EQ(window.theme, std::nullopt);
}

// The second window has only its title set, yet it is the one found. So a default WindowSettings
// is labelled main, and the lookup goes by label.
TEST(main_window_settings, are_those_labelled_main_among_the_windows) {
  WindowSettings document;
  document.label = "document";
  WindowSettings main;
  main.title = "Hoved";
  lindvor::shell::AppSettings settings;
  settings.windows = {document, main};
  // Comparing addresses proves a reference into the vector comes back, not a copy.
  EXPECT_EQ(&lindvor::shell::main_window_settings(settings), &settings.windows[1]);
  settings.windows = {document};
  // Without a main window the lookup must throw runtime_error with exactly this message.
  try {
    static_cast<void>(lindvor::shell::main_window_settings(settings));
    ADD_FAILURE() << "no window `main`, yet settings were found";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "no settings for the window `main`");
  }
}

TEST_F(app_context, takes_over_the_page_files) {
  ASSERT_NE(context.page_files, nullptr);
  ASSERT_EQ(context.page_files->records.size(), 1u);
  EXPECT_EQ(context.page_files->records[0].path, "/index.html");
  // Equal data pointers show the record still refers to page_bytes rather than a copy.
  EXPECT_EQ(context.page_files->records[0].compressed.data(), page_bytes.data());
  EXPECT_EQ(context.page_files->script_hashes, std::vector<std::string>{"sha256-a"});
}

TEST_F(app_context, window_icon_is_the_16px_image_of_icon_ico) {
  // The icon is read through LINDVOR_SOURCE_DIR, so the test does not depend on the working
  // directory.
  const auto expected = decode_ico_16(read_file(std::filesystem::path(LINDVOR_SOURCE_DIR) / "icons/icon.ico"));
  EXPECT_EQ(context.window_icon.width, 16u);
  EXPECT_EQ(context.window_icon.height, 16u);
  // 16 * 16 pixels * 4 bytes = 1024.
  ASSERT_EQ(expected.size(), 1024u);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), context.window_icon.rgba.begin()));
  // An all-transparent icon would pass a size check; ours has opaque artwork.
  EXPECT_NE(std::count(expected.begin(), expected.end(), 0), 1024);
}

// A context built from the same table compares equal; one built from a table with another record
// path (and no per-path hash) does not, so == looks at the page files.
TEST_F(app_context, building_twice_gives_equal_records) {
  const AppContext again = build_app_context(sample_page_files());
  EXPECT_TRUE(context == again);
  const std::array<PageFileRecord, 1> other_records = {PageFileRecord{"/other.html", page_bytes}};
  EXPECT_FALSE(context == build_app_context(PageFileTable{other_records, {"sha256-a"}, {}}));
}

// Builds inside a fresh empty directory named after the process id, and restores the old directory
// before comparing. A build that read ../dist or icons/icon.ico relative to the working directory
// would differ or fail here.
TEST(app_context_build, reads_nothing_from_the_working_directory) {
  const auto previous = std::filesystem::current_path();
  const auto empty = std::filesystem::temp_directory_path() / ("lindvor-empty-" + std::to_string(::getpid()));
  std::filesystem::create_directories(empty);
  std::filesystem::current_path(empty);
  const AppContext built = build_app_context(sample_page_files());
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(empty);
  EXPECT_TRUE(built == build_app_context(sample_page_files()));
}

struct SemVerCase {
  const char* text;
  std::optional<SemVer> expected;  // none: the text is refused
};

class semver_parse : public ::testing::TestWithParam<SemVerCase> {};

TEST_P(semver_parse, reads_valid_versions_and_refuses_the_rest) {
  const SemVerCase& c = GetParam();
  if (c.expected) {
    EXPECT_EQ(SemVer::parse(c.text), *c.expected);
  } else {
    EXPECT_THROW((void)SemVer::parse(c.text), std::invalid_argument);
  }
}

// Build metadata may contain '-', as in "b-x". Refused: a missing or extra part, a leading zero in
// a core number, a non-digit or negative part, an empty pre-release or an empty identifier in it,
// a numeric pre-release identifier with a leading zero, an empty build, and a leading space. A
// 20-digit major is refused too; it exceeds even 2^64 - 1.
INSTANTIATE_TEST_SUITE_P(
    cases, semver_parse,
    ::testing::Values(SemVerCase{"0.1.0", SemVer{0, 1, 0, "", ""}},
                      SemVerCase{"12.0.345", SemVer{12, 0, 345, "", ""}},
                      SemVerCase{"1.2.3-rc.1+build.7", SemVer{1, 2, 3, "rc.1", "build.7"}},
                      SemVerCase{"1.2.3+b-x", SemVer{1, 2, 3, "", "b-x"}},
                      SemVerCase{"", std::nullopt}, SemVerCase{"0.1", std::nullopt},
                      SemVerCase{"0.1.0.0", std::nullopt}, SemVerCase{"01.1.0", std::nullopt},
                      SemVerCase{"0.1.x", std::nullopt}, SemVerCase{"0.1.-1", std::nullopt},
                      SemVerCase{"1.2.3-", std::nullopt}, SemVerCase{"1.2.3-rc..1", std::nullopt},
                      SemVerCase{"1.2.3-01", std::nullopt}, SemVerCase{"1.2.3+", std::nullopt},
                      SemVerCase{"99999999999999999999.0.0", std::nullopt},
                      SemVerCase{" 0.1.0", std::nullopt}),
    [](const auto& test) { return lindvor::test::param_name(test.index, test.param.text); });

// Only valid cases read host, port and path; a refused case fills them with blanks.
struct UrlCase {
  const char* text;
  bool valid;
  const char* host;
  std::optional<std::uint16_t> port;
  const char* path;
};

class url_parse : public ::testing::TestWithParam<UrlCase> {};

TEST_P(url_parse, splits_absolute_urls_and_refuses_the_rest) {
  const UrlCase& c = GetParam();
  if (!c.valid) {
    EXPECT_THROW((void)lindvor::shell::Url::parse(c.text), std::invalid_argument);
    return;
  }
  const auto url = lindvor::shell::Url::parse(c.text);
  EXPECT_EQ(url.scheme, "http");
  EXPECT_EQ(url.host, c.host);
  EXPECT_EQ(url.port, c.port);
  EXPECT_EQ(url.path, c.path);
}

// "HTTP" is lower-cased, a missing path becomes "/", and the query stays part of the path.
// Refused: the empty text, no scheme, an empty host, a port above 65535 or left empty, user info,
// and a scheme starting with a digit.
INSTANTIATE_TEST_SUITE_P(
    cases, url_parse,
    ::testing::Values(UrlCase{"http://localhost:5173/", true, "localhost", 5173, "/"},
                      UrlCase{"HTTP://127.0.0.1", true, "127.0.0.1", std::nullopt, "/"},
                      UrlCase{"http://example.dk/a/b?c", true, "example.dk", std::nullopt, "/a/b?c"},
                      UrlCase{"", false, "", std::nullopt, ""},
                      UrlCase{"localhost:5173", false, "", std::nullopt, ""},
                      UrlCase{"http://", false, "", std::nullopt, ""},
                      UrlCase{"http://:80/", false, "", std::nullopt, ""},
                      UrlCase{"http://host:65536/", false, "", std::nullopt, ""},
                      UrlCase{"http://host:/", false, "", std::nullopt, ""},
                      UrlCase{"http://user@host/", false, "", std::nullopt, ""},
                      UrlCase{"1http://host/", false, "", std::nullopt, ""}),
    [](const auto& test) { return lindvor::test::param_name(test.index, test.param.text); });

}  // namespace
