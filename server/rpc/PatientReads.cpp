#include "server/rpc/PatientReads.h"

#include <string_view>

namespace {

struct TDeclaredRead {
    std::string_view Name;
    TPatientRead What;
};

constexpr TPatientRead kFirstArgument{TPatientRead::TWhat::PatientOfArgument, 0};
constexpr TPatientRead kClinic{TPatientRead::TWhat::Clinic, 0};
constexpr TPatientRead kByHandler{TPatientRead::TWhat::NamedByHandler, 0};

// Every read whose reply holds something of one patient's record (name, identifiers, address,
// telephone, the record top, the flowsheet, results, goals, consults, service connection) or lists
// patients (the clinic reports, the list of records open, the audit). Not here: reads of settings,
// users, the lexicon, the lock table, and "KDTV1 OUTINR" (it only sorts the values it is sent).
constexpr TDeclaredRead kPatientReads[] = {
    {"KDTV PATIENT", kFirstArgument}, {"KDTV1 PTCHECK", kFirstArgument},  {"KDTV APPTMTCH", kFirstArgument},
    {"KDTV HCT", kFirstArgument},     {"KDTV INR", kFirstArgument},       {"KDTV3 PTADR", kFirstArgument},
    {"KDTV3 PTFONE", kFirstArgument}, {"KDTV1 ACDATA", kFirstArgument},   {"KDTV1 FLOWTT", kFirstArgument},
    {"KDTV1 PCGOAL", kFirstArgument}, {"KDTV2 SHOWRATE", kFirstArgument}, {"KDTVX CONSULT", kFirstArgument},
    {"KDWVQE SCDIS", kFirstArgument}, {"KDWVQE SCSEL", kFirstArgument},   {"KDTVX NOTE", kByHandler},
    {"KDTV1 GETPT", kClinic},         {"KDTV2 ALLGOAL", kClinic},         {"KDTV2 PTAPPT", kClinic},
    {"KDTV2 NOACT", kClinic},         {"KDTV2 POORCTL", kClinic},         {"KDTVX AUDIT", kClinic},
};

} // namespace

void DeclarePatientReads(TProcedureTable& table) {
    for (const TDeclaredRead& read : kPatientReads)
        table.DeclarePatientRead(read.Name, read.What);
}
