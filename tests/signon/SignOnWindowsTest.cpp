// The sign-on windows against the reference server.
#include <gtest/gtest.h>
