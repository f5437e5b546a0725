#include "server/rpc/CheapReads.h"

#include <string_view>

namespace {

// The client's start-up reads and the broker's own calls: each reads a few rows by key (one
// patient, the user, a clinic, a setting) or none, and nothing in its arguments can make it
// longer. Left on the workers: every write; the clinic reports and the lexicon searches (they
// scan); "KDTV1 UNLOCK" (it may audit); "KDTV1 OUTINR" and "KDTV1 GETPT" (their work grows with the
// argument or with the locks held); the note reads (they grow with a note); the code checks (the
// hash queue).
constexpr std::string_view kCheapReads[] = {
    "QKB IM HERE",  "QKB GET BROKER INFO", "KDWU PARAM",    "KDWU HASKEY",
    "KDTV PATIENT", "KDTV1 PTCHECK",       "KDTV PROVIDER", "KDTVSET GETCLINS",
    "KDTVSET GET",  "KDTVSET INDICS",      "KDTV APPTMTCH", "KDTV HCT",
    "KDTV INR",     "KDTV3 PTADR",         "KDTV3 PTFONE",  "KDTV1 ACDATA",
    "KDTV1 LOCK",   "KDTV1 FLOWTT",        "KDTV1 PCGOAL",  "KDTV2 SHOWRATE",
};

} // namespace

void DeclareCheapReads(TProcedureTable& table) {
    for (const std::string_view name : kCheapReads)
        table.RunOnNetworkThread(name);
}
