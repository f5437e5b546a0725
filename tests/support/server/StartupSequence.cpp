/*
 * Plays a fixed series of calls over a connected client and records each procedure with its reply.
 * Earlier replies feed later calls: the patient header supplies clinic and visit, the provider
 * reply supplies the user for the lock, and the flowsheet supplies the outside INR list. An error
 * reply does not end the run; FailedSteps picks such steps out afterwards.
 */
#include "StartupSequence.h"

#include "ReplyText.h"

namespace {

std::string FirstLine(const TWireReply& reply) {
    const auto lines = reply.Lines();
    return lines.empty() ? std::string() : lines.front();
}

} // namespace

std::vector<TStartupStep> RunStartupSequence(TWireClient& client, const std::string& patient, bool unlock) {
    std::vector<TStartupStep> steps;
    // The returned reference points into steps, and the next call may move that vector's storage.
    // Whatever is needed from a reply must therefore be taken before calling again, as the
    // flowsheet loop below does.
    auto call = [&](const std::string& procedure, std::vector<TWireArgument> args) -> const TWireReply& {
        steps.push_back({procedure, client.Call(procedure, std::move(args))});
        return steps.back().Reply;
    };
    auto lit = [](std::string v) { return LiteralArg(std::move(v)); };

    call("KDWU PARAM", {lit("KDTV GUI VERSION")});
    const std::string header = FirstLine(call("KDTV PATIENT", {lit(patient)}));
    const std::string clinic = PieceOf(header, 8);
    const std::string visit = PieceOf(header, 10);
    call("KDTV1 PTCHECK", {lit(patient)});
    call("KDWU HASKEY", {lit("JVPROGMODE")});
    const std::string user = PieceOf(FirstLine(call("KDTV PROVIDER", {})), 1);
    call("KDTVSET GETCLINS", {});
    call("KDTVSET GET", {lit(clinic), lit(visit)});
    call("KDTVSET INDICS", {lit(visit)});
    call("KDTV HCT", {lit(patient)});
    call("KDTV INR", {lit(patient)});
    call("KDTV3 PTADR", {lit(patient)});
    call("KDTV3 PTFONE", {lit(patient)});
    call("KDTV1 ACDATA", {lit(patient), lit(visit)});
    call("KDTV1 LOCK", {lit(patient + "^" + user)});
    const TWireReply& flowsheet = call("KDTV1 FLOWTT", {lit(patient)});
    // The outside INRs the client lists from the flowsheet: "^" then "^" INR "^" date per result.
    std::string recent = "^";
    for (const std::string& line : flowsheet.Lines()) {
        const std::string counts = PieceOf(line, 1);
        const auto bar = counts.find('|');
        if (bar == std::string::npos || counts.find(',') == std::string::npos)
            continue;
        // The location is the part of piece 4 before any bar. For "1,2|D^x^2.5^LAB|7" the location
        // is "LAB", so "^2.5^D" is added and recent becomes "^^2.5^D". When no line qualifies, a
        // lone "^" is sent.
        const std::string location = PieceOf(line, 4).substr(0, PieceOf(line, 4).find('|'));
        if (!PieceOf(line, 3).empty() && location != "KWMC" && location != "PKWMC")
            recent += "^" + PieceOf(line, 3) + "^" + counts.substr(bar + 1);
    }
    call("KDTV1 OUTINR", {lit(recent)});
    call("KDTV1 PCGOAL", {lit(patient), lit("1")});
    call("KDTV2 SHOWRATE", {lit(patient)});
    if (unlock)
        call("KDTV1 UNLOCK", {lit(patient)});
    return steps;
}

std::vector<std::string> FailedSteps(const std::vector<TStartupStep>& steps) {
    std::vector<std::string> failed;
    for (const TStartupStep& step : steps) {
        if (!step.Reply.Received || step.Reply.IsError)
            failed.push_back(step.Procedure + ": " + (step.Reply.Received ? step.Reply.Text : "no reply"));
    }
    return failed;
}
