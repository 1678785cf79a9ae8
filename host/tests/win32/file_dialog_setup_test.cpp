/*
 * Table-driven tests of file_types, default_extension and start_location, the functions that turn
 * a file dialog request into the settings the dialog is given. Each case pairs an input with its
 * exact expected result.
 */
#include "shell/win32/file_dialog_setup.hpp"

#include <gtest/gtest.h>

namespace lindvor::shell::win32 {
namespace {

// Each extension becomes "*.ext" and several are joined with ";". "*" becomes "*.*", a filter with
// no extensions gives an empty pattern, and UTF-8 names come out as UTF-16.
TEST(file_dialog_setup, each_filter_is_a_file_type_labelled_with_its_name) {
  const struct {
    std::vector<FileFilter> filters;
    std::vector<FileType> types;
  } cases[] = {
      {{}, {}},
      {{{"ICS", {"ics", "txt"}}}, {{L"ICS", L"*.ics;*.txt"}}},
      {{{"Tarvesk Tallora JSON", {"json"}}, {"Alle filer", {"*"}}},
       {{L"Tarvesk Tallora JSON", L"*.json"}, {L"Alle filer", L"*.*"}}},
      {{{"Kalender \xC3\xA6\xC3\xB8\xC3\xA5", {"\xC3\xA6ics"}}}, {{L"Kalender \u00E6\u00F8\u00E5", L"*.\u00E6ics"}}},
      {{{"", {}}}, {{L"", L""}}},
  };
  for (const auto& [filters, types] : cases) EXPECT_EQ(file_types(filters), types);
}

// Only the first filter's first extension counts. A "*" there, or no extension, gives an empty
// string even when a later filter has one.
TEST(file_dialog_setup, the_default_extension_is_the_first_filters_first) {
  const struct {
    std::vector<FileFilter> filters;
    std::wstring extension;
  } cases[] = {
      {{}, L""},
      {{{"ICS", {"ics", "txt"}}, {"Tarvesk Tallora JSON", {"json"}}}, L"ics"},
      {{{"Tarvesk Tallora JSON", {"json"}}, {"ICS", {"ics"}}}, L"json"},
      {{{"Ingen", {}}, {"ICS", {"ics"}}}, L""},
      {{{"Alle filer", {"*"}}, {"ICS", {"ics"}}}, L""},
      {{{"Kalender", {"\xC3\xA6ics"}}}, L"\u00E6ics"},
  };
  for (const auto& [filters, extension] : cases) EXPECT_EQ(default_extension(filters), extension);
}

// Only the kind and the default path are set; every other field keeps its default.
FileDialogRequest request(FileDialogKind kind, std::optional<std::string> default_path) {
  FileDialogRequest out;
  out.kind = kind;
  out.default_path = std::move(default_path);
  return out;
}

// On save, a bare name is proposed with no folder, and a full path splits at its last slash or
// backslash. A trailing backslash leaves the folder without it and an empty name. On open, only a
// path with a folder gives a location.
TEST(file_dialog_setup, a_bare_name_is_proposed_on_save_and_a_folder_opened_too) {
  const struct {
    FileDialogKind kind;
    std::optional<std::string> default_path;
    StartLocation location;
  } cases[] = {
      {FileDialogKind::save, std::nullopt, {}},
      {FileDialogKind::save, "", {}},
      {FileDialogKind::save, "lindvor-2026-12-17.ics", {L"", L"lindvor-2026-12-17.ics"}},
      {FileDialogKind::save, "C:\\Users\\vagt\\Dokumenter\\lindvor.ics", {L"C:\\Users\\vagt\\Dokumenter", L"lindvor.ics"}},
      {FileDialogKind::save, "C:/Users/vagt/lindvor.ics", {L"C:/Users/vagt", L"lindvor.ics"}},
      {FileDialogKind::save, "C:\\Users\\vagt\\", {L"C:\\Users\\vagt", L""}},
      {FileDialogKind::save, "\xC3\xA6\\\xC3\xB8.ics", {L"\u00E6", L"\u00F8.ics"}},
      {FileDialogKind::open, "vagter.ics", {}},
      {FileDialogKind::open, "C:\\vagter\\juni.ics", {L"C:\\vagter", L"juni.ics"}},
  };
  for (const auto& [kind, default_path, location] : cases) {
    // The failing case is named by its default path, or "(none)".
    EXPECT_EQ(start_location(request(kind, default_path)), location) << default_path.value_or("(none)");
  }
}

}  // namespace
}  // namespace lindvor::shell::win32
