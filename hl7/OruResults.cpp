/*
 * Takes the final INR results out of a parsed ORU^R01 message. ReadOruResults runs three steps of
 * TOruReader in order, header, patient and observations, and the first fault ends the reading.
 * Field values pass through Value or Read, which unescape them and leave any error in FFault for
 * the caller to return. Observations walks the segments in message order and ties each OBX to the
 * latest OBR before it, whose shared values are read once, when an INR first needs them. Results
 * gathered before a fault stay in the output, so a caller must look at Error first.
 */
#include "hl7/OruResults.h"

#include "hl7/Hl7Escape.h"

#include <charconv>

// Built on the first call and shared from then on. IsInr accepts these codes in addition to the
// clinic's own.
const std::vector<TInrCode>& StandardInrCodes() {
    static const std::vector<TInrCode> codes = {{"6301-6", "LN"}, {"34714-6", "LN"}};
    return codes;
}

namespace {

// Compares without regard to case for ASCII letters only, independent of the locale; other bytes
// must be equal.
bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = (a[i] >= 'a' && a[i] <= 'z') ? static_cast<char>(a[i] - 32) : a[i];
        const char y = (b[i] >= 'a' && b[i] <= 'z') ? static_cast<char>(b[i] - 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

// Removes blanks only; a tab or line break stays and makes the number check fail.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// HL7's numeric form: an optional sign, digits, an optional decimal point; no exponent, no comma.
bool IsPlainNumber(std::string_view text) {
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        text.remove_prefix(1);
    // At least one digit is required, so a lone sign or point fails, while .5 and 2. pass.
    bool digit = false;
    bool point = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

// An OBR's values its INRs share, read once for all of them (the first time one is needed).
struct TOrder {
    std::size_t Segment = 0;
    std::size_t Sequence = 0;
    // Set before the fields are read, so an order with a faulty field is not read again for its
    // next INR.
    bool Read = false;
    std::string Number; // OBR-3, else OBR-2
    std::string Time;   // OBR-7
    // The two faults are kept apart and held back: an order that cannot be read matters only to an
    // INR that needs the value in question.
    std::optional<THl7Error> NumberFault;
    std::optional<THl7Error> TimeFault;
};

// Holds a reference to the message, which must outlive the reader, and a copy of the clinic's
// codes. The three public steps return an error or nothing and fill the output as they go.
class TOruReader {
public:
    TOruReader(const THl7Message& message, std::vector<TInrCode> codes)
        : FMessage(message), FCodes(std::move(codes)) {}

    std::optional<THl7Error> Header(TOruResults& out);
    std::optional<THl7Error> Patient(TOruResults& out);
    std::optional<THl7Error> Observations(TOruResults& out);

private:
    // Where a field of the segment at `segment` (its `sequence`-th of that name) is.
    THl7Location At(std::size_t segment, std::size_t sequence, std::size_t field,
                    std::size_t component = 0) const {
        // Field 0 is passed when an error concerns the segment as a whole. The sequence counts
        // segments of the same name from 1 and is not read from the message.
        return {std::string(FMessage.SegmentName(segment)), sequence, field, component};
    }
    // The unescaped value; HL7's explicit null ("") reads as empty. False, with the error set,
    // when the value does not unescape.
    bool Value(std::size_t segment, std::size_t sequence, std::size_t field, std::size_t repetition,
               std::size_t component, std::size_t subcomponent, std::string& out);
    bool Read(std::string_view raw, const THl7Location& where, std::string& out);
    std::optional<THl7Error> Fault(THl7ErrorKind kind, std::string text, THl7Location where) {
        // Members in braces are evaluated from left to right, so the location is put into words
        // before it is moved away.
        return THl7Error{kind, LocationText(where) + " " + std::move(text), std::move(where)};
    }
    bool IsInr(std::string_view code, std::string_view system) const;
    std::optional<THl7Error> Observation(std::size_t segment, std::size_t sequence, TOrder& order,
                                         TOruResults& out);
    void ReadOrder(TOrder& order);
    std::optional<THl7Error> ReadValue(std::size_t segment, std::size_t sequence, TInrResult& result);

    const THl7Message& FMessage;
    std::vector<TInrCode> FCodes;
    // Set by Read when it returns false and not cleared by later successes, so it has meaning only
    // right after a failure.
    std::optional<THl7Error> FFault;
};

// On failure out keeps its old content. The order of the checks matters: the explicit null is
// recognised on the raw text, and the length is measured on the unescaped value, since escaping
// changes it.
bool TOruReader::Read(std::string_view raw, const THl7Location& where, std::string& out) {
    if (raw == "\"\"") {
        out.clear();
        return true;
    }
    THl7Text text = Hl7Unescape(raw, FMessage.Delimiters());
    if (!text.Ok()) {
        FFault = Fault(THl7ErrorKind::DataType, "cannot be read: " + text.Fault, where);
        return false;
    }
    if (text.Text.size() > kMaxHl7ValueBytes) {
        FFault =
            Fault(THl7ErrorKind::DataType,
                  "is longer than " + std::to_string(kMaxHl7ValueBytes) + " characters: " + Quoted(text.Text),
                  where);
        return false;
    }
    out = std::move(text.Text);
    return true;
}

bool TOruReader::Value(std::size_t segment, std::size_t sequence, std::size_t field, std::size_t repetition,
                       std::size_t component, std::size_t subcomponent, std::string& out) {
    // The error location names the field and component, not the repetition or subcomponent.
    return Read(FMessage.Raw(segment, field, repetition, component, subcomponent),
                At(segment, sequence, field, component), out);
}

// Segment 0 is the MSH. The type, event and structure come from MSH-9, the version from MSH-12 and
// the control ID from MSH-10.
std::optional<THl7Error> TOruReader::Header(TOruResults& out) {
    std::string type, event, structure, version;
    if (!Value(0, 1, 9, 1, 1, 1, type) || !Value(0, 1, 9, 1, 2, 1, event) ||
        !Value(0, 1, 9, 1, 3, 1, structure))
        return FFault;
    // Filled before the checks, so a refused message still reports the type it claimed.
    out.MessageType = type + "^" + event;
    if (type.empty())
        return Fault(THl7ErrorKind::UnsupportedMessageType, "(message type) is empty: ORU^R01 is accepted",
                     At(0, 1, 9));
    if (type != "ORU")
        return Fault(THl7ErrorKind::UnsupportedMessageType,
                     "message type " + Quoted(type + "^" + event) + " is not accepted: ORU^R01 is",
                     At(0, 1, 9, 1));
    if (event != "R01")
        return Fault(THl7ErrorKind::UnsupportedEvent,
                     "event " + Quoted(event) + " is not accepted: ORU^R01 is", At(0, 1, 9, 2));
    // The structure is optional: ORU^R01 passes without it, but a different structure is refused.
    if (!structure.empty() && structure != "ORU_R01")
        return Fault(THl7ErrorKind::UnsupportedMessageType,
                     "message structure " + Quoted(structure) + " is not ORU_R01", At(0, 1, 9, 3));
    // Only the first component counts, so 2.5^DEU is read as 2.5. The comparison below is exact,
    // and 2.50 would not match.
    if (!Value(0, 1, 12, 1, 1, 1, version))
        return FFault;
    out.Version = version;
    static const char* const kVersions[] = {"2.3", "2.3.1", "2.4", "2.5", "2.5.1"};
    bool known = false;
    for (const char* accepted : kVersions)
        known = known || version == accepted;
    if (!known)
        return Fault(THl7ErrorKind::UnsupportedVersion,
                     "version " + Quoted(version) + " is not accepted: 2.3 to 2.5.1 are", At(0, 1, 12));
    // Component 0 takes the field without cutting it at components, so an ID such as A^1 is kept
    // entire.
    if (!Value(0, 1, 10, 1, 0, 0, out.ControlId))
        return FFault;
    if (out.ControlId.empty())
        return Fault(THl7ErrorKind::MissingField, "(message control ID) is empty", At(0, 1, 10));
    return std::nullopt;
}

// Looks through the whole message for PID segments before reading one, so a second patient is
// refused wherever it stands. An identifier and a readable date of birth are both required.
std::optional<THl7Error> TOruReader::Patient(TOruResults& out) {
    std::optional<std::size_t> pid;
    for (std::size_t s = 1; s < FMessage.SegmentCount(); ++s) {
        if (FMessage.SegmentName(s) != "PID")
            continue;
        if (pid)
            return Fault(THl7ErrorKind::SegmentSequence,
                         "is a second patient: one patient per message is accepted", At(s, 2, 0));
        pid = s;
    }
    if (!pid)
        return THl7Error{
            THl7ErrorKind::MissingField, "the PID segment (the patient) is missing", {"PID", 1, 0, 0}};
    const std::size_t s = *pid;
    const THl7Delimiters& d = FMessage.Delimiters();
    // Components 1, 4 and 5 of each repetition are the identifier, its authority and its type.
    // Only their first subcomponent is used, so an authority of LAB&1.2&ISO becomes LAB.
    for (const std::string_view repetition : FMessage.Repetitions(s, 3)) {
        TPatientIdentifier id;
        const THl7Location where = At(s, 1, 3);
        if (!Read(Hl7Component(repetition, d, 1), where, id.Id) ||
            !Read(Hl7Component(repetition, d, 4), where, id.AssigningAuthority) ||
            !Read(Hl7Component(repetition, d, 5), where, id.Type))
            return FFault;
        // A repetition without an identifier is passed over; the patient is refused only when none
        // has one.
        if (!id.Id.empty())
            out.PatientIds.push_back(std::move(id));
    }
    if (out.PatientIds.empty())
        return Fault(THl7ErrorKind::MissingField, "(patient identifier list) holds no identifier",
                     At(s, 1, 3));
    std::string birth;
    // An explicit null in PID-7 arrives here as empty and is refused like a missing date.
    if (!Value(s, 1, 7, 1, 1, 1, birth))
        return FFault;
    if (birth.empty())
        return Fault(THl7ErrorKind::MissingField, "(date of birth) is empty", At(s, 1, 7));
    THl7TimeRead read = ParseHl7Time(birth);
    if (!read.Time)
        return Fault(THl7ErrorKind::DataType, "(date of birth): " + read.Fault, At(s, 1, 7));
    out.DateOfBirth = std::move(*read.Time);
    return std::nullopt;
}

// The code must match exactly. The coding system is compared without regard to case, and only when
// both sides name one: 6301-6 with ln or with no system matches, 6301-6 with L does not match the
// standard entry.
bool TOruReader::IsInr(std::string_view code, std::string_view system) const {
    if (code.empty())
        return false;
    auto matches = [&](const TInrCode& entry) {
        return entry.Code == code &&
               (entry.System.empty() || system.empty() || SameText(entry.System, system));
    };
    for (const TInrCode& entry : StandardInrCodes())
        if (matches(entry))
            return true;
    for (const TInrCode& entry : FCodes)
        if (matches(entry))
            return true;
    return false;
}

std::optional<THl7Error> TOruReader::Observations(TOruResults& out) {
    std::optional<TOrder> order;
    std::size_t obrSequence = 0;
    std::size_t obxSequence = 0;
    for (std::size_t s = 1; s < FMessage.SegmentCount(); ++s) {
        const std::string_view name = FMessage.SegmentName(s);
        if (name == "OBR") {
            // A fresh TOrder also drops the values and faults of the order before it, so nothing
            // carries over to the next group of OBX segments.
            order = TOrder{};
            order->Segment = s;
            order->Sequence = ++obrSequence;
        } else if (name == "OBX") {
            // Counts across the whole message and does not start again at an OBR, so it identifies
            // one OBX.
            ++obxSequence;
            // Applies to any OBX, whether or not it holds an INR.
            if (!order)
                return Fault(THl7ErrorKind::SegmentSequence, "comes before any OBR (its order)",
                             At(s, obxSequence, 0));
            if (auto fault = Observation(s, obxSequence, *order, out))
                return fault;
        }
    }
    return std::nullopt;
}

void TOruReader::ReadOrder(TOrder& order) {
    order.Read = true;
    // OBR-2 is asked for only when OBR-3 was read and is empty. A fault in either one is kept as
    // the fault of the number.
    if (!Value(order.Segment, order.Sequence, 3, 1, 1, 1, order.Number) ||
        (order.Number.empty() && !Value(order.Segment, order.Sequence, 2, 1, 1, 1, order.Number)))
        order.NumberFault = FFault;
    if (!Value(order.Segment, order.Sequence, 7, 1, 1, 1, order.Time))
        order.TimeFault = FFault;
}

// Sorts one OBX into three outcomes: not an INR, an INR that is not final, or a full result. The
// first two are only counted, and their remaining fields are not read, so a fault there does not
// stop the message.
std::optional<THl7Error> TOruReader::Observation(std::size_t s, std::size_t sequence, TOrder& order,
                                                 TOruResults& out) {
    std::string code, system, altCode, altSystem;
    // OBX-3 carries two codings: components 1 and 3 are the code and its system, 4 and 6 the
    // alternate pair. Either pair may identify the INR, and the first has precedence.
    if (!Value(s, sequence, 3, 1, 1, 1, code) || !Value(s, sequence, 3, 1, 3, 1, system) ||
        !Value(s, sequence, 3, 1, 4, 1, altCode) || !Value(s, sequence, 3, 1, 6, 1, altSystem))
        return FFault;
    if (code.empty() && altCode.empty())
        return Fault(THl7ErrorKind::MissingField, "(observation identifier) is empty", At(s, sequence, 3));
    TInrResult result;
    result.Obx = sequence;
    result.Obr = order.Sequence;
    if (IsInr(code, system)) {
        result.Code = code;
        result.CodingSystem = system;
    } else if (IsInr(altCode, altSystem)) {
        result.Code = altCode;
        result.CodingSystem = altSystem;
    } else {
        ++out.OtherObservations;
        return std::nullopt;
    }

    std::string status;
    if (!Value(s, sequence, 11, 1, 1, 1, status))
        return FFault;
    if (status.empty())
        return Fault(THl7ErrorKind::MissingField, "(result status) of the INR is empty", At(s, sequence, 11));
    // Checked before the value, so a preliminary INR without a usable number is counted and not
    // refused.
    if (status != "F" && status != "C") {
        ++out.InrsNotFinal;
        return std::nullopt;
    }
    result.Status = status == "C" ? TResultStatus::Corrected : TResultStatus::Final;

    if (auto fault = ReadValue(s, sequence, result))
        return fault;
    if (!Value(s, sequence, 6, 1, 1, 1, result.Units))
        return FFault;
    // Units may be given as text in the second component only, so that is the fallback when the
    // first is empty.
    if (result.Units.empty() && !Value(s, sequence, 6, 1, 2, 1, result.Units))
        return FFault;
    // Component 0 keeps the range as one text, whatever separators it holds.
    if (!Value(s, sequence, 7, 1, 0, 0, result.ReferenceRange))
        return FFault;
    for (const std::string_view repetition : FMessage.Repetitions(s, 8)) {
        std::string flag;
        if (!Read(Hl7Component(repetition, FMessage.Delimiters(), 1), At(s, sequence, 8), flag))
            return FFault;
        if (!flag.empty())
            result.AbnormalFlags.push_back(std::move(flag));
    }

    std::string when;
    THl7Location whenAt = At(s, sequence, 14);
    if (!Value(s, sequence, 14, 1, 1, 1, when))
        return FFault;
    // Read even when OBX-14 gives a time, because the order number is needed further down in any
    // case.
    if (!order.Read)
        ReadOrder(order);
    if (when.empty()) {
        // The location moves with the value, so a bad time is reported at the field it came from.
        // A fault in OBR-7 counts only here, where OBX-14 is empty.
        whenAt = At(order.Segment, order.Sequence, 7);
        if (order.TimeFault)
            return order.TimeFault;
        when = order.Time;
    }
    if (when.empty())
        return Fault(THl7ErrorKind::MissingField,
                     "(observation time) of the INR is empty, and so is OBR-7 of its order",
                     At(s, sequence, 14));
    THl7TimeRead read = ParseHl7Time(when);
    if (!read.Time)
        return Fault(THl7ErrorKind::DataType, "(observation time): " + read.Fault, whenAt);
    result.ObservedAt = std::move(*read.Time);

    if (!Value(s, sequence, 23, 1, 1, 1, result.PerformingLab))
        return FFault;
    // The laboratory is looked for in OBX-23 first, then in the second component of OBX-15, then
    // in its first. An explicit null reads as empty and leads on to the next place.
    if (result.PerformingLab.empty() && !Value(s, sequence, 15, 1, 2, 1, result.PerformingLab))
        return FFault;
    if (result.PerformingLab.empty() && !Value(s, sequence, 15, 1, 1, 1, result.PerformingLab))
        return FFault;
    if (order.NumberFault)
        return order.NumberFault;
    result.OrderNumber = order.Number;
    // Added only when each required part has been read, so an INR refused halfway leaves no
    // partial entry.
    out.Inrs.push_back(std::move(result));
    return std::nullopt;
}

// Accepts one number above 0, written plainly or as a structured numeric. Sets ValueText and Value
// only at the very end, so a refused value leaves the result unchanged.
std::optional<THl7Error> TOruReader::ReadValue(std::size_t s, std::size_t sequence, TInrResult& result) {
    const THl7Location where = At(s, sequence, 5);
    const std::size_t repetitions = FMessage.RepetitionCount(s, 5);
    // The explicit null is compared in its raw form, as unescaping turns it into an empty text.
    if (repetitions == 0 || FMessage.Raw(s, 5, 1, 0) == "\"\"")
        return Fault(THl7ErrorKind::MissingField, "(value) of the INR is empty", where);
    if (repetitions > 1)
        return Fault(THl7ErrorKind::DataType, "(value) of the INR holds several values", where);
    std::string whole, type;
    if (!Value(s, sequence, 5, 1, 0, 0, whole) || !Value(s, sequence, 2, 1, 1, 1, type))
        return FFault;
    std::string number = whole;
    const char component = FMessage.Delimiters().Component;
    if (type == "SN") {
        // Structured numeric: comparator^number^separator^number. Only a plain number is an INR:
        // ">^8" says the meter could not measure it.
        std::string comparator, first;
        // Subcomponent 0 takes the second component whole, so a number with subcomponents is not
        // cut short but fails the number check.
        if (!Value(s, sequence, 5, 1, 1, 1, comparator) || !Value(s, sequence, 5, 1, 2, 0, first))
            return FFault;
        // Drops the comparator and the number, then asks whether anything but separators remains.
        // =^2.5 leaves nothing and passes; ^2.5^-^3 leaves -^3 and is refused. The raw text is
        // used so that an escaped separator does not count as one.
        std::string_view tail = FMessage.Raw(s, 5, 1, 0);
        for (int i = 0; i < 2 && !tail.empty(); ++i) {
            const std::size_t cut = tail.find(component);
            tail = cut == std::string_view::npos ? std::string_view() : tail.substr(cut + 1);
        }
        const bool plain = tail.find_first_not_of(component) == std::string_view::npos;
        if (!plain || !(comparator.empty() || comparator == "="))
            return Fault(THl7ErrorKind::DataType,
                         "(value) of the INR is not a plain number: " + Quoted(whole), where);
        number = first;
    } else if (FMessage.Raw(s, 5, 1, 0).find(component) != std::string_view::npos) {
        // Outside SN a component separator means the value has several parts, and taking the first
        // alone could hide what the others say.
        return Fault(THl7ErrorKind::DataType, "(value) of the INR is not a number: " + Quoted(whole), where);
    }
    const std::string_view text = Trimmed(number);
    if (!IsPlainNumber(text))
        return Fault(THl7ErrorKind::DataType, "(value) of the INR is not a number: " + Quoted(whole), where);
    // std::from_chars does not accept a leading plus sign, though HL7's form does. Indexing the
    // first character is sound because IsPlainNumber refuses an empty text.
    const std::string_view digits = text[0] == '+' ? text.substr(1) : text;
    double value = 0;
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Covers numbers a double cannot hold as well as zero and negatives: 0.0 and -1 both parse but
    // are refused here.
    if (parsed.ec != std::errc() || !(value > 0))
        return Fault(THl7ErrorKind::DataType, "(value) of the INR is not above 0: " + Quoted(whole), where);
    // Keeps the digits as sent, without surrounding blanks, so 2.50 stays 2.50 beside the value
    // 2.5.
    result.ValueText = std::string(text);
    result.Value = value;
    return std::nullopt;
}

} // namespace

TOruRead ReadOruResults(const THl7ParseResult& parsed, const std::vector<TInrCode>& clinicCodes) {
    TOruRead read;
    // Such an error ends the reading before the header is looked at; without an MSH there would be
    // no segment 0 to read.
    if (parsed.Error && (IsRejection(parsed.Error->Kind) || !parsed.Message.HasHeader())) {
        read.Error = parsed.Error;
        return read;
    }
    TOruReader reader(parsed.Message, clinicCodes);
    // The header comes before any remaining parse error, so an unsupported type or version is what
    // gets reported when both apply.
    if ((read.Error = reader.Header(read.Results)))
        return read;
    // Patient and observations are not read from a message that was only partly parsed, since
    // later segments would be missing without notice.
    if (parsed.Error) {
        read.Error = parsed.Error;
        return read;
    }
    if ((read.Error = reader.Patient(read.Results)))
        return read;
    read.Error = reader.Observations(read.Results);
    return read;
}
