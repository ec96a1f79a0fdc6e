// One row of a table of cases where one value goes in and one must come out:
//
//   const test::TestCase<std::string, std::string> cases[] = {{" a ", "a"}, {"", ""}};
//   for (const auto& c : cases) EXPECT_EQ(Trim(c.in), c.out) << c.in;
//
// Tables whose rows hold more than that keep a struct of their own, with names.
#pragma once

namespace karv::test {

template <class In, class Out>
struct TestCase {
  In in;
  Out out;
};

}  // namespace karv::test
