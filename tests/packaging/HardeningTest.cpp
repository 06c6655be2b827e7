// Both shipped executables are hardened as distributions build programs: position-
// independent, relocation tables read-only from the start (full RELRO, immediate binding),
// stack protector, and fortified string and memory calls in an optimised build.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/support/Clips.h"
#include "tests/support/TempAppDir.h"

namespace vuvide::test {
namespace {

class Hardening : public ::testing::TestWithParam<const char*> {
 protected:
  std::string Readelf(const std::string& options) const {
    return RunCommand("readelf -W " + options + " " + ShellQuote(BuiltAppDir() + "/" + GetParam()));
  }
};

TEST_P(Hardening, IsPositionIndependent) {
  EXPECT_TRUE(std::regex_search(Readelf("-h"), std::regex(R"(Type:\s+DYN )")));
  EXPECT_TRUE(std::regex_search(Readelf("-d"), std::regex(R"(\(FLAGS_1\)\s+Flags:.*\bPIE\b)")));
}

TEST_P(Hardening, HasFullRelroWithImmediateBinding) {
  EXPECT_NE(Readelf("-l").find("GNU_RELRO"), std::string::npos);
  const std::string dynamic = Readelf("-d");
  EXPECT_TRUE(std::regex_search(dynamic, std::regex(R"(\(FLAGS\)\s+BIND_NOW)"))) << dynamic;
  EXPECT_TRUE(std::regex_search(dynamic, std::regex(R"(\(FLAGS_1\)\s+Flags:.*\bNOW\b)")))
      << dynamic;
}

TEST_P(Hardening, CallsTheStackProtectorAndFortifiedFunctions) {
  const std::string symbols = Readelf("--dyn-syms");
  EXPECT_NE(symbols.find(" __stack_chk_fail"), std::string::npos);
#if VUVIDE_FORTIFIED
  // The checked variants glibc provides for fortified calls (__memcpy_chk, ...).
  EXPECT_TRUE(std::regex_search(symbols, std::regex(R"( __(?!stack_)\w+_chk\b)")));
#else
  GTEST_SKIP() << "fortified calls need an optimised build without sanitizers";
#endif
}

INSTANTIATE_TEST_SUITE_P(ShippedExecutables, Hardening, ::testing::Values("vuvide", "asapi.dll"),
                         [](const auto& param) {
                           return std::string(param.param) == "vuvide" ? "Program" : "Encoder";
                         });

}  // namespace
}  // namespace vuvide::test
