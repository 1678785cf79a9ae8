/*
 * Tests AppBuilder's ordered list of command sets and its handler for the app's own commands.
 * NamedSet carries a name and a tag, so two sets with the same name can be told apart. `listing`
 * reads the sets back in the order `sets()` gives them.
 */
#include "shell/core/app_builder.hpp"

#include <gtest/gtest.h>

namespace lindvor::shell {
namespace {

// dispatch always claims the call; the tests only look at name and tag.
class NamedSet final : public CommandSet {
 public:
  NamedSet(std::string name, int tag) : m_name(std::move(name)), m_tag(tag) {}
  [[nodiscard]] std::string_view name() const override { return m_name; }
  bool dispatch(std::string_view, InvokeCall&) override { return true; }
  [[nodiscard]] int tag() const { return m_tag; }

 private:
  std::string m_name;
  int m_tag;
};

std::vector<std::pair<std::string, int>> listing(const AppBuilder& builder) {
  std::vector<std::pair<std::string, int>> out;
  for (const auto& set : builder.sets()) {
    // The cast holds only because every set these tests register is a NamedSet.
    out.emplace_back(std::string(set->name()), static_cast<const NamedSet&>(*set).tag());
  }
  return out;
}

TEST(app_builder, keeps_registration_order) {
  AppBuilder builder;
  builder.register_set(std::make_unique<NamedSet>("dialog", 1));
  builder.register_set(std::make_unique<NamedSet>("fs", 2));
  EXPECT_EQ(listing(builder), (std::vector<std::pair<std::string, int>>{{"dialog", 1}, {"fs", 2}}));
}

// The tag-1 "dialog" set is dropped, and the tag-3 one goes after "fs", not into the old place.
TEST(app_builder, registering_a_name_again_removes_the_earlier_set_and_appends) {
  AppBuilder builder;
  builder.register_set(std::make_unique<NamedSet>("dialog", 1));
  builder.register_set(std::make_unique<NamedSet>("fs", 2));
  builder.register_set(std::make_unique<NamedSet>("dialog", 3));
  EXPECT_EQ(listing(builder), (std::vector<std::pair<std::string, int>>{{"fs", 2}, {"dialog", 3}}));
}

TEST(app_builder, default_handler_leaves_own_commands_unhandled) {
  AppBuilder builder;
  InvokeRequest request;
  request.command = "fetch_ics";
  // The response callback throws any response away; only the handler's return value is checked.
  InvokeCall call{request, [](InvokeResponse) {}};
  EXPECT_FALSE(builder.take_own_command_handler()(call));
}

TEST(app_builder, own_command_handler_replaces_the_default) {
  AppBuilder builder;
  int calls = 0;
  builder.own_command_handler([&](InvokeCall&) {
    ++calls;
    return true;
  });
  InvokeRequest request;
  request.command = "fetch_ics";
  InvokeCall call{request, [](InvokeResponse) {}};
  EXPECT_TRUE(builder.take_own_command_handler()(call));
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace lindvor::shell
