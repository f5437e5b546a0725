#pragma once
// The token steps of the sign-on: the token from the service copied into the broker, and the
// binding of the token's identity to the user who then signed on with codes.
#include <QString>

class TTelvar;

// Asks the token service (TQKBLumexToken) and copies its four values into the broker's
// LumexToken, LumexSECID, LumexADUPN and LumexLogonName; returns the token (empty: none).
QString AskTokenService(TTelvar& broker);

// "JVS IAM BIND USER" with the broker's LumexSECID, the agreed binding text and, when known,
// LumexADUPN. Nothing is sent without a LumexSECID; every error is ignored.
void BindTokenIdentity(TTelvar& broker);

// The agreed binding text, unscrambled just before it is sent.
QString TokenBindingText();
