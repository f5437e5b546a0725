#pragma once
// The calls the client makes at start-up for one patient, in its order, after sign-on and the
// application context: the patient, the enrolment check, the user, clinics and parameters, header
// data, record top and lock, flowsheet, outside INRs, percent in goal and show rate.
#include "WireClient.h"

#include <string>
#include <vector>

struct TStartupStep {
    std::string Procedure;
    TWireReply Reply;
};

// Runs the sequence and returns every step with its reply. With `unlock` the record lock is
// released at the end, as closing the window does.
std::vector<TStartupStep> RunStartupSequence(TWireClient& client, const std::string& patient,
                                             bool unlock = true);

// The steps whose reply was an error or did not arrive.
std::vector<std::string> FailedSteps(const std::vector<TStartupStep>& steps);
