// The acceptance run on a real X server.
#include <gtest/gtest.h>
