#pragma once
// Connects the network layer to the application: its texts, content types and preferences,
// the proxy settings, the resource layer's road to the network, address completion's host
// lookups and the resolver looper. StartNetwork runs once at start-up (before any transfer),
// StopNetwork at quit.

void StartNetwork();
void StopNetwork();
