#pragma once
// Whether the server may listen as it is told: in clear only on a loopback address, unless the
// administrator has said --plaintext; TLS needs both a certificate and its key.
#include "server/Settings.h"

#include <string>

// Whether `address` (a literal IPv4 or IPv6 address) reaches this machine only.
bool IsLoopbackAddress(const std::string& address);

// Throws std::runtime_error, with what to do in the message, when the settings would have the
// server listen in clear beyond this machine by accident, or name half of the TLS files, or files
// that hold no usable certificate and matching key.
void RefuseUnsafeListening(const TServerSettings& settings);
