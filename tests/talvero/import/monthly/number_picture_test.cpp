// The display pictures of the import's message: counts and the valid share.

#include "talvero/import/monthly/number_picture.h"

#include <gtest/gtest.h>

namespace vok::talvero {
namespace {

// The shown text has the picture's full width, so the leading spaces are part of what is compared.
struct Case {
  double value;
  const char* picture;
  const char* shown;
};

TEST(PictureNumber, LaysTheValueIntoThePicture) {
  // A value that does not fit fills the picture with asterisks. Rounding comes first: 999.996
  // becomes 1000.00, seven characters for a picture of six. Separators and the sign take room too:
  // 100,000,000. needs twelve characters where the picture has eleven, and -123 needs four in
  // three.
  const Case cases[] = {
      {0, "##,###,###.", "         0."},
      {4, "##,###,###.", "         4."},
      {999, "##,###,###.", "       999."},
      {1000, "##,###,###.", "     1,000."},
      {1234567, "##,###,###.", " 1,234,567."},
      {99999999, "##,###,###.", "99,999,999."},
      {100000000, "##,###,###.", "***********"},
      {25, "###.##", " 25.00"},
      {100, "###.##", "100.00"},
      {0, "###.##", "  0.00"},
      {100.0 / 3, "###.##", " 33.33"},
      {200.0 / 3, "###.##", " 66.67"},
      {0.125, "###.##", "  0.13"},  // half away from zero
      {999.996, "###.##", "******"},
      {-4, "###", " -4"},
      {-123, "###", "***"},
  };
  for (const Case& c : cases) EXPECT_EQ(picture_number(c.value, c.picture), c.shown) << c.value << " in " << c.picture;
}

}  // namespace
}  // namespace vok::talvero
