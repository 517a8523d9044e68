#include "core/vector4.h"

#include <gtest/gtest.h>

TEST(vector4, placeholder) { EXPECT_TRUE(true); }
