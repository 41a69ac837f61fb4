#pragma once
// The heartbeat exchange with the publishing server.

// Sends one heartbeat; returns at once (the reply arrives later on the main thread).
void zeb_httpSendHeartBeat();
