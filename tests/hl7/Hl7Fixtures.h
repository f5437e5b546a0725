#pragma once
// Messages as laboratories send them, built field by field so that each case shows only what it
// changes.
#include <map>
#include <string>
#include <vector>

// A segment with the given fields (by HL7 number), the rest empty, in the standard delimiters.
inline std::string Hl7Segment(const std::string& name, const std::map<int, std::string>& fields) {
    std::string segment = name;
    int last = fields.empty() ? 0 : fields.rbegin()->first;
    // MSH-1 is the separator itself, so MSH's written fields begin at 2.
    for (int n = name == "MSH" ? 2 : 1; n <= last; ++n) {
        segment += '|';
        const auto it = fields.find(n);
        if (it != fields.end())
            segment += it->second;
    }
    return segment;
}

inline std::string Hl7Join(const std::vector<std::string>& segments) {
    std::string message;
    for (const std::string& segment : segments)
        message += segment + '\r';
    return message;
}

inline std::map<int, std::string> LabMsh(std::string type = "ORU^R01^ORU_R01", std::string version = "2.5.1",
                                         std::string controlId = "MSG00001") {
    return {{2, "^~\\&"},          {3, "LAB"}, {4, "MAINLAB"},  {5, "TAVREL"}, {6, "CLINIC"},
            {7, "20270104093000"}, {9, type},  {10, controlId}, {11, "P"},     {12, version}};
}

inline std::map<int, std::string> LabPid() {
    return {{1, "1"}, {3, "100^^^HOSP^MR~555123456^^^SSA^SS"}, {5, "DOE^JANE"}, {7, "19500312"}, {8, "F"}};
}

inline std::map<int, std::string> LabObr(std::string placer = "PLC123", std::string filler = "FIL456^LAB",
                                         std::string when = "20270104080000") {
    return {{1, "1"}, {2, placer}, {3, filler}, {4, "6301-6^INR^LN"}, {7, when}};
}

inline std::map<int, std::string> LabObx(std::string value = "2.4", std::string status = "F",
                                         std::string code = "6301-6^INR in Platelet poor plasma^LN") {
    return {{1, "1"},
            {2, "NM"},
            {3, code},
            {5, value},
            {6, "{INR}"},
            {7, "0.8-1.2"},
            {8, "H"},
            {11, status},
            {14, "20270104081500"},
            {23, "MAIN CLINICAL LABORATORY"}};
}

inline std::map<int, std::string> With(std::map<int, std::string> fields, int n, std::string value) {
    fields[n] = std::move(value);
    return fields;
}

// The standard INR result: one patient, one order, one INR of 2.4.
inline std::string LabResultMessage() {
    return Hl7Join({Hl7Segment("MSH", LabMsh()), Hl7Segment("PID", LabPid()), Hl7Segment("OBR", LabObr()),
                    Hl7Segment("OBX", LabObx())});
}

// The same message in other delimiters: each standard one replaced by its counterpart.
inline std::string InDelimiters(const std::string& message, const std::string& five) {
    const std::string standard = "|^~\\&";
    std::string out = message;
    for (char& c : out) {
        const auto at = standard.find(c);
        if (at != std::string::npos)
            c = five[at];
    }
    return out;
}
