// Rows of a table of cases that name their tests: CaseName, given to
// INSTANTIATE_TEST_SUITE_P, titles each test with its row's name, so that
// the test's name says which case it is.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testing_support
{
// A row that is a name and a value.
template <class Value>
struct NamedCase
{
  const char* name;
  Value value;
};

struct CaseName
{
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const
  {
    return info.param.name;
  }
};
}  // namespace testing_support
