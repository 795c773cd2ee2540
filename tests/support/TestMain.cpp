// The main of every test executable: GoogleTest with the render thread set to
// the test's thread, so engine objects can be created and autoreleased.
#include <gtest/gtest.h>

#include "engine/base/Threads.h"

int main(int argc, char** argv) {
    ze::setRenderThread();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
