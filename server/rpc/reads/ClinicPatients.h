#pragma once
// The set of patients every clinic report is about.
#include <string_view>

namespace reads {

// The clinic's active patients (enrolled, not discharged) as the common table `active`(id, name,
// ssn, goal, next_draw), clinic number ?1. A patient follows the clinic named in the record top,
// or the one on the patient's file when the record top names none: two halves, each found
// through the clinic's index. Every report is one statement over this set, so a clinic of tens of
// thousands costs index seeks inside SQLite, not a round of statements per patient.
inline constexpr std::string_view kActiveClinicPatients =
    "WITH active(id, name, ssn, goal, next_draw) AS ("
    "SELECT p.id, p.name, p.ssn, r.goal, r.next_draw FROM clinics c "
    "JOIN record_tops r ON r.clinic_id = c.id JOIN patients p ON p.id = r.patient_id "
    "WHERE c.number = ?1 AND r.complexity <> 2 AND r.stop_date <> 'Inactive' "
    "UNION ALL "
    "SELECT p.id, p.name, p.ssn, r.goal, r.next_draw FROM clinics c "
    "JOIN patients p ON p.clinic_id = c.id JOIN record_tops r ON r.patient_id = p.id "
    "WHERE c.number = ?1 AND r.clinic_id IS NULL AND r.complexity <> 2 AND r.stop_date <> 'Inactive') ";

} // namespace reads
