#pragma once
// The user the call layer and tavrel-call tests sign on with at the scripted server: fixed
// codes, the anticoagulation context granted, and unknown procedures refused as the real server
// refuses them.
#include "FakeServer.h"

inline constexpr const char* kPeerAccess = "PEER1234";
inline constexpr const char* kPeerVerify = "PEER1234!!";
inline constexpr const char* kPeerContext = "KDTV ANTICOAGULATION CONTEXT";

inline void AddCallLayerUser(TFakeServer& server) {
    server.Users = {FakeUser{kPeerAccess, kPeerVerify, "77", false, {}}};
    server.GrantedContexts = {kPeerContext};
    server.BrokerInfo = "300";
    server.UnknownProceduresFail = true;
}
