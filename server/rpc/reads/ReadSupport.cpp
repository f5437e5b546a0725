/*
 * Turns raw call arguments and stored texts into checked values, and stored text into a form that
 * fits a reply. A bad day count or clinic number throws ERpcRefused, while an unreadable INR, goal
 * or date comes back as nullopt, so a caller can skip that row and go on. ParseInr and ParseGoal
 * both read their numbers through ReadNumber, and InGoal judges the values they return. No state
 * is kept between calls.
 */
#include "server/rpc/reads/ReadSupport.h"

#include "server/rpc/Pieces.h"
#include "server/rpc/Procedure.h"
#include "server/store/Database.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace reads {

namespace {

// The number must fill the whole text: "2.4" reads, "2.4x" does not, because parsing has to stop
// exactly at the end. from_chars also accepts "inf" and "nan", which the finite check turns away.
std::optional<double> ReadNumber(std::string_view text) {
    text = TrimBlanks(text);
    if (text.empty())
        return std::nullopt;
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::int64_t PatientArgument(TRpcContext& ctx, const TRpcArgs& args, std::size_t i) {
    return RequirePatient(ctx, Trimmed(args.Literal(i)));
}

int DayCountArgument(const TRpcArgs& args, std::size_t i) {
    const auto days = WholeNumber(Trimmed(args.Literal(i)));
    if (!days || *days < 1 || *days > 999)
        throw ERpcRefused("The number of days must be a whole number from 1 to 999.");
    return static_cast<int>(*days);
}

std::int64_t ClinicArgument(TRpcContext& ctx, const TRpcArgs& args, std::size_t i) {
    std::string text = Trimmed(args.Literal(i));
    // Without a ";" find gives npos and substr keeps the whole text, so "12;NAME" and "12" both
    // give 12.
    text = text.substr(0, text.find(';'));
    const auto number = WholeNumber(text);
    if (!number)
        throw ERpcRefused("The clinic number is missing or is not a number.");
    TStatement st = ctx.Db().Prepare("SELECT 1 FROM clinics WHERE number = ?");
    st.Bind(1, *number);
    if (!st.Step())
        throw ERpcRefused("Clinic " + text + " is not known to this server.");
    return *number;
}

std::optional<TInrValue> ParseInr(std::string_view text) {
    std::string t = Trimmed(text);
    TInrValue inr;
    if (!t.empty() && (t.front() == '>' || t.front() == '<')) {
        inr.Qualifier = t.front();
        t.erase(0, 1);
    }
    const auto value = ReadNumber(t);
    // Tested after the qualifier is cut off, so ">999" is no result either.
    if (!value || *value < 0 || *value == 999)
        return std::nullopt;
    inr.Value = *value;
    return inr;
}

std::optional<TGoalRange> ParseGoal(std::string_view text) {
    const std::string t = Trimmed(text);
    // The search starts at the second character so that a leading minus is not taken for the
    // separator: "-1-3" splits into -1 and 3 and is then refused for its negative low bound.
    const auto dash = t.find('-', 1);
    if (dash == std::string::npos)
        return std::nullopt;
    const auto low = ReadNumber(std::string_view(t).substr(0, dash));
    const auto high = ReadNumber(std::string_view(t).substr(dash + 1));
    if (!low || !high || *low < 0 || *high < *low)
        return std::nullopt;
    return TGoalRange{*low, *high};
}

bool InGoal(const TInrValue& inr, const TGoalRange& goal) {
    // Equality counts as outside: with a goal of 2.0-3.0, ">3.0" lies above it, while ">2.5" falls
    // through and is judged as 2.5.
    if (inr.Qualifier == '>' && inr.Value >= goal.High)
        return false;
    if (inr.Qualifier == '<' && inr.Value <= goal.Low)
        return false;
    return inr.Value >= goal.Low && inr.Value <= goal.High;
}

std::string OneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
    return out;
}

std::string OnePiece(std::string_view text) {
    std::string out = OneLine(text);
    for (char& c : out)
        if (c == '^')
            c = ' ';
    return out;
}

std::optional<std::chrono::year_month_day> IsoDay(std::string_view iso) {
    const auto dt = ParseIso(iso.substr(0, std::min<std::size_t>(iso.size(), 10)));
    if (!dt)
        return std::nullopt;
    return dt->Date;
}

std::string LastFour(std::string_view ssn) {
    std::string digits;
    for (char c : ssn)
        if (std::isdigit(static_cast<unsigned char>(c)))
            digits += c;
    return digits.size() >= 4 ? digits.substr(digits.size() - 4) : std::string();
}

std::string UpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

} // namespace reads
