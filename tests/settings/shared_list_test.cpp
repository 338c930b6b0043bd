// The kept lines and the bookmarks are handed to the settings writer as
// copies that share their items: a copy costs nothing, and changing the
// original later never changes what the writer holds.
#include "settings/shared_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvessa {
namespace {

using Lines = std::vector<std::string>;

TEST(SharedList, ACopyKeepsItsItemsWhateverTheOriginalDoes) {
  SharedList<std::string> mine = {"# a", "b = 1", "# c"};
  const SharedList<std::string> taken = mine;
  EXPECT_EQ(&taken.items(), &mine.items()) << "the copy shares the items";

  mine.push_back("d = 2");
  EXPECT_EQ(taken, (Lines{"# a", "b = 1", "# c"}));
  const SharedList<std::string> second = mine;
  mine.erase(mine.begin() + 1);
  EXPECT_EQ(second, (Lines{"# a", "b = 1", "# c", "d = 2"}));
  const SharedList<std::string> third = mine;
  mine.edit()[0] = "# changed";
  EXPECT_EQ(third, (Lines{"# a", "# c", "d = 2"}));
  EXPECT_EQ(mine, (Lines{"# changed", "# c", "d = 2"}));
  EXPECT_EQ(taken, (Lines{"# a", "b = 1", "# c"}));

  // Alone, a list changes its own items in place.
  const std::vector<std::string>* before = &mine.items();
  mine.push_back("e = 3");
  EXPECT_EQ(&mine.items(), before);
}

TEST(SharedList, ListsWithTheSameItemsAreEqual) {
  const SharedList<std::string> a = {"x", "y"}, b = {"x", "y"}, c = {"x"};
  EXPECT_EQ(a, b);
  EXPECT_FALSE(a == c);
  EXPECT_EQ(SharedList<std::string>(), SharedList<std::string>(Lines{}));
}

}  // namespace
}  // namespace orvessa
