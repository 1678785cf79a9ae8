/*
 * Tests MainWindow against fake WebView2 objects. It checks the title, the DPI-scaled client size
 * and minimum size, the icon pixels, web view bounds that follow resizing, and closing: the window
 * asks the page once to hand in focus, and is destroyed when the page answers or the wait ends. It
 * also checks how physical_pixels rounds.
 */
#include "shell/win32/main_window.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/build_app_context.hpp"
#include "message_pump.hpp"
#include "shell/core/close_gate.hpp"
#include "shell/win32/dpi.hpp"
#include "webview2_fakes.hpp"

namespace lindvor::shell::win32 {
namespace {

using test::FakeController;
using test::FakeWebView;
using test::run_until_quit;

SIZE client_size(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right - client.left, client.bottom - client.top};
}

// The outer rectangle minus the client size is the border and caption, which turns a wanted client
// size into a window size.
SIZE frame_size(HWND window) {
  RECT outer{};
  GetWindowRect(window, &outer);
  const SIZE client = client_size(window);
  return {outer.right - outer.left - client.cx, outer.bottom - outer.top - client.cy};
}

// The icon's pixels as the system holds them, in red, green, blue, alpha order.
std::vector<std::uint8_t> icon_pixels(HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return {};
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  HDC screen = GetDC(nullptr);
  // With no bits buffer, GetDIBits only fills in the header with the bitmap's size.
  GetDIBits(screen, info.hbmColor, 0, 0, nullptr, &format, DIB_RGB_COLORS);
  const int width = format.bmiHeader.biWidth;
  const int height = std::abs(format.bmiHeader.biHeight);
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  // A negative height asks for rows from the top down, so pixel order matches the rgba array of
  // the settings.
  format.bmiHeader.biHeight = -height;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4));
  GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(height), pixels.data(), &format, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  // DIB bytes are blue, green, red, alpha; swapping the first and third gives red, green, blue,
  // alpha.
  for (std::size_t i = 0; i < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
  return pixels;
}

class main_window : public ::testing::Test {
 protected:
  AppContext context = config::build_app_context(PageFileTable{});
  // settings refers into context, so it must be declared after context; at(0) throws if there are
  // no windows.
  const WindowSettings& settings = context.settings.windows.at(0);
};

// Hidden, which under Wine spares the wait for each window to show.
class main_window_close : public main_window {
 protected:
  main_window_close() { hidden.visible = false; }
  // Declared after settings, so the copy is made from an initialised reference before the
  // constructor body hides it.
  WindowSettings hidden = settings;
};

TEST_F(main_window, opens_with_the_title_size_and_icon_of_its_settings) {
  const MainWindow window(settings, context.window_icon);
  const HWND handle = window.handle();
  ASSERT_TRUE(handle);
  EXPECT_TRUE(IsWindowVisible(handle));
  wchar_t title[64] = {};
  GetWindowTextW(handle, title, 64);
  EXPECT_EQ(utf8_from_utf16(title), "Tarvesk Lindvor");
  const UINT dpi = dpi_of(handle);
  const SIZE client = client_size(handle);
  // The settings' 1200 x 820 logical pixels scale to the monitor's DPI.
  EXPECT_EQ(client.cx, physical_pixels(1200, dpi));
  EXPECT_EQ(client.cy, physical_pixels(820, dpi));

  const auto small = reinterpret_cast<HICON>(SendMessageW(handle, WM_GETICON, ICON_SMALL, 0));
  ASSERT_TRUE(small);
  EXPECT_EQ(icon_pixels(small), std::vector<std::uint8_t>(context.window_icon.rgba.begin(), context.window_icon.rgba.end()));
}

TEST_F(main_window, cannot_be_dragged_smaller_than_its_minimum_inner_size) {
  const MainWindow window(settings, context.window_icon);
  MINMAXINFO limits{};
  // Set to a large value first, so the test can see that the window leaves the maximum unchanged.
  limits.ptMaxTrackSize = {100000, 100000};
  SendMessageW(window.handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  const UINT dpi = dpi_of(window.handle());
  const SIZE frame = frame_size(window.handle());
  // The minimum is 980 x 680 logical pixels, scaled, plus the frame, because the track size covers
  // the whole window.
  EXPECT_EQ(limits.ptMinTrackSize.x, physical_pixels(980, dpi) + frame.cx);
  EXPECT_EQ(limits.ptMinTrackSize.y, physical_pixels(680, dpi) + frame.cy);
  // No maximum size.
  EXPECT_EQ(limits.ptMaxTrackSize.x, 100000);
  EXPECT_EQ(limits.ptMaxTrackSize.y, 100000);
}

TEST_F(main_window, web_view_fills_the_client_area_and_closes_with_the_window) {
  MainWindow window(settings, context.window_icon);
  const auto controller = make_com_object<FakeController>();
  window.show_web_view(controller);
  EXPECT_TRUE(controller->visible);
  RECT client{};
  GetClientRect(window.handle(), &client);
  EXPECT_TRUE(EqualRect(&controller->bounds, &client));

  const SIZE frame = frame_size(window.handle());
  // The window is sized so its client area is 1100 x 750, and the controller's bounds must follow.
  SetWindowPos(window.handle(), nullptr, 0, 0, 1100 + frame.cx, 750 + frame.cy, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(controller->bounds.right - controller->bounds.left, 1100);
  EXPECT_EQ(controller->bounds.bottom - controller->bounds.top, 750);

  PostMessageW(window.handle(), WM_CLOSE, 0, 0);
  MSG message{};
  BOOL got = 0;
  while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) DispatchMessageW(&message);
  EXPECT_EQ(got, 0) << "the loop ends with WM_QUIT";
  EXPECT_EQ(message.wParam, 0U) << "exit code";
  EXPECT_EQ(controller->closes, 1);
  EXPECT_FALSE(window.handle());
}

// The close button: the page hands in the field the user is in, then the window goes.
TEST_F(main_window_close, destroys_the_window_once_the_page_has_answered_or_the_wait_is_over) {
  struct Case {
    std::string name;
    int requests;
    std::optional<HRESULT> answer;  // none: the page never answers
  };
  for (const auto& [name, requests, answer] : std::vector<Case>{{"the page answers", 1, S_OK},
                                                                {"the script fails", 1, E_FAIL},
                                                                {"a second request while the page is asked", 2, S_OK},
                                                                {"the page never answers", 1, {}},
                                                                {"two requests, and no answer", 2, {}}}) {
    MainWindow window(hidden, context.window_icon);
    const auto view = make_com_object<FakeWebView>();
    const auto controller = make_com_object<FakeController>();
    controller->view = view;
    window.show_web_view(controller);
    // Sent directly, so the close request runs now. A second request while the page is being asked
    // must not run the script again.
    for (int i = 0; i < requests; ++i) SendMessageW(window.handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(window.handle()) << name << ": the window waits for the page";
    EXPECT_EQ(view->executed, std::vector<std::wstring>{utf16_from_utf8(hand_in_focus_script)}) << name;

    if (answer) {
      // Both success and failure count as an answer.
      view->complete_executions(*answer);
      EXPECT_FALSE(window.handle()) << name << ": gone with the answer";
    }
    // Without an answer, the window goes only when the wait ends, and the loop still ends with 0.
    EXPECT_EQ(run_until_quit(), std::optional<WPARAM>(0)) << name << ": the loop ends with 0";
    EXPECT_FALSE(window.handle()) << name;
    // A completion that arrives after destruction must not reach the window or close the web view
    // a second time.
    view->complete_executions(S_OK);  // late: finds no window
    EXPECT_EQ(controller->closes, 1) << name << ": the web view closes with the window";
  }
}

TEST_F(main_window_close, destroys_the_window_at_once_without_a_page_to_ask) {
  // false: no web view at all; true: a controller without a view.
  for (const bool made : {false, true}) {
    MainWindow window(hidden, context.window_icon);
    // A controller whose view is gone cannot run the script either.
    if (made) window.show_web_view(make_com_object<FakeController>());
    SendMessageW(window.handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(window.handle()) << made;
    EXPECT_EQ(run_until_quit(), std::optional<WPARAM>(0)) << made;
  }
}

TEST(dpi, logical_pixels_scale_with_the_monitor_and_round) {
  struct Case {
    double logical;
    UINT dpi;
    int physical;
  };
  // physical = logical x dpi / 96, rounded: 1200 x 120 / 96 = 1500, 820 x 144 / 96 = 1230, 980 x
  // 168 / 96 = 1715. A half rounds up to 1, and 0.4 rounds down to 0.
  for (const auto& [logical, dpi, physical] : std::vector<Case>{{1200, 96, 1200},
                                                                {1200, 120, 1500},
                                                                {820, 144, 1230},
                                                                {980, 168, 1715},
                                                                {0.5, 96, 1},
                                                                {0.4, 96, 0}}) {
    EXPECT_EQ(physical_pixels(logical, dpi), physical) << logical << " at " << dpi;
  }
}

}  // namespace
}  // namespace lindvor::shell::win32
