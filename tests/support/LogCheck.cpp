// Every test of a program built with this file runs under the secret-log check.
#include "support/SecretLogCheck.h"

namespace {
[[maybe_unused]] ::testing::Environment *const logCheck
    = ::testing::AddGlobalTestEnvironment(new vk::SecretLogCheck);
} // namespace
