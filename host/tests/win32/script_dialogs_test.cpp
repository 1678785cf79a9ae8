/*
 * Checks the handler that confirm_with installs for script dialogs. A confirm dialog is deferred,
 * its message goes as UTF-8 to the host's ask callback, and the answer sets accepted only for yes
 * before completing the deferral once. Alert, prompt and beforeunload dialogs are left alone: no
 * question and no deferral. Asked records every question and keeps the latest answer callback.
 */
#include "shell/win32/script_dialogs.hpp"

#include <gtest/gtest.h>

#include "webview2_fakes.hpp"

namespace lindvor::shell::win32 {
namespace {

using test::FakeScriptDialogArgs;

// One asked question; the test answers it.
struct Asked {
  std::vector<std::string> questions;
  // Only the latest callback is kept; calling it answers the pending dialog.
  std::function<void(bool)> answer;
};

class script_dialogs : public ::testing::Test {
 protected:
  script_dialogs() {
    // The question callback never answers by itself, so each test decides when and how the dialog
    // is answered.
    EXPECT_EQ(confirm_with(view.Get(),
                           [this](const std::string& question, std::function<void(bool)> done) {
                             asked.questions.push_back(question);
                             asked.answer = std::move(done);
                           }),
              S_OK);
  }

  ComPtr<FakeScriptDialogArgs> open(COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, const std::wstring& message) {
    auto args = make_com_object<FakeScriptDialogArgs>(kind, message);
    // Every registered handler sees the same args, which the test then inspects.
    for (const auto& handler : view->script_dialog_opening) EXPECT_EQ(handler->Invoke(view.Get(), args.Get()), S_OK);
    return args;
  }

  ComPtr<test::FakeWebView> view = make_com_object<test::FakeWebView>();
  Asked asked;
};

TEST_F(script_dialogs, confirm_waits_for_the_question_and_accepts_only_yes) {
  for (const bool yes : {true, false}) {
    // Asked is reset so each round sees only its own question.
    asked = {};
    const auto args = open(COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM, L"Slet alle poster?");
    ASSERT_EQ(asked.questions, std::vector<std::string>{"Slet alle poster?"});
    // The script waits while the question is open.
    ASSERT_TRUE(args->deferral);
    EXPECT_EQ(args->deferral->completions, 0);
    // The answer arrives synchronously here; accepted and the deferral completion must both follow
    // at once.
    asked.answer(yes);
    EXPECT_EQ(args->accepted, yes ? 1 : 0);
    EXPECT_EQ(args->deferral->completions, 1);
  }
}

TEST_F(script_dialogs, other_dialogs_ask_nothing) {
  for (const auto kind : {COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT, COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT,
                          COREWEBVIEW2_SCRIPT_DIALOG_KIND_BEFOREUNLOAD}) {
    const auto args = open(kind, L"x");
    EXPECT_FALSE(args->deferral);
    // accepted stays 0 for the other kinds because the handler sets nothing for them.
    EXPECT_EQ(args->accepted, 0);
  }
  EXPECT_TRUE(asked.questions.empty());
}

}  // namespace
}  // namespace lindvor::shell::win32
