/*
 * Forwards each zeb_callback() call to a stored function that a test can swap, and counts the
 * calls. Setting a function zeroes the count before it resets the framework's registration state,
 * so a count covers one registration only.
 */
#include "zeb/publish/support/TestPublishValues.h"

#include "zeb/publish/ZebCallback.h"

namespace {

std::function<void()> nextRegistration = testPublishValuesDefault;
int calls = 0;

}  // namespace

void testPublishValuesDefault() {
    zeb_set_share_url_android("Blockgrin", "https://play.google.com/store/apps/details?id=com.blockgrin.tiles");
    zeb_set_android_admob("f4tYlZttqL7FiZjQo9u468HF/NkO4xr0", "f4tYlZtture8iZrPorHiuvHG/NLeE+/xLAM5DEYiUy4wZkB1SoZdlWk=");
}

void testPublishValuesSet(std::function<void()> registration) {
    nextRegistration = std::move(registration);
    calls = 0;
    zeb_callbackResetForTests();
}

int testPublishValuesCalls() { return calls; }

void zeb_callback() {
    ++calls;
    // An empty function is allowed: the call still counts, but registers nothing.
    if (nextRegistration) nextRegistration();
}
