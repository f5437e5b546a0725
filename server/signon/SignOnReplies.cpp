/*
 * Small helpers that build replies and read peer texts and divisions; they keep no state of their
 * own.
 */
#include "server/signon/SignOnReplies.h"

#include "server/store/Database.h"

std::string HostOf(const std::string& peer) {
    // "127.0.0.1:5000" or "::1:5000": the port is after the last colon.
    const auto colon = peer.rfind(':');
    // A peer text without a colon is returned whole.
    return colon == std::string::npos ? peer : peer.substr(0, colon);
}

std::vector<std::string> AvReply(std::string_view duz, bool mayNotSignOn, bool expired, std::string message,
                                 std::vector<std::string> greeting) {
    // The greeting count must match the lines appended below; one greeting line makes a reply of
    // seven lines.
    std::vector<std::string> lines{std::string(duz),
                                   mayNotSignOn ? "1" : "0",
                                   expired ? "1" : "0",
                                   std::move(message),
                                   "0",
                                   std::to_string(greeting.size())};
    for (auto& line : greeting)
        lines.push_back(std::move(line));
    return lines;
}

std::string DefaultDivision(TDatabase& db, std::int64_t user) {
    // The user's default division sorts first. If none is marked, the one with the lowest id is
    // taken, so a user with divisions still gets one.
    TStatement st =
        db.Prepare("SELECT d.station FROM user_divisions u JOIN divisions d ON d.id = u.division_id "
                   "WHERE u.user_id = ? ORDER BY u.is_default DESC, d.id LIMIT 1");
    st.Bind(1, user);
    return st.Step() ? st.Text(0) : std::string();
}

namespace {

// Rounds up, so a positive wait never reads as 0 minutes: 60 s gives "1 minute", 61 s gives "2
// minutes".
std::string Minutes(std::chrono::seconds s) {
    const auto minutes = (s.count() + 59) / 60;
    return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

} // namespace

std::string TooManyAttempts(std::chrono::seconds wait) {
    return "Too many failed sign-on attempts. Sign-on is refused for " + Minutes(wait) +
           "; try again later or ask your system manager.";
}
