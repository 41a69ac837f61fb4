#pragma once
// The zeb_callback() of the framework's test program: it registers what the test asks for.

#include <functional>

// What the next registration does (default: the values of testPublishValuesDefault()). Resets
// the framework's registration state, so that the next reader registers again.
void testPublishValuesSet(std::function<void()> registration);
// Registers a valid store name, store link and ad identifiers.
void testPublishValuesDefault();
// How many times zeb_callback() ran since the last set.
int testPublishValuesCalls();
