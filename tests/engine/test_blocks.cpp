// Block boxes, list items and the body block.
#include <gtest/gtest.h>

#include "engine/HtmlBlocks.h"

TEST(Blocks, Placeholder) {}
