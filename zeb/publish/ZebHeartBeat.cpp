#include "zeb/publish/ZebHeartBeat.h"

// The exchange itself (request, reply, ad settings) comes with the publishing services; until
// then start-up calls this and nothing is sent.
void zeb_httpSendHeartBeat() {}
