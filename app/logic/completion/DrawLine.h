#pragma once
// The draw line of the save message: no-draw days ^ clinic ^ (empty) ^ HCT part.
#include <QString>

#include <optional>

namespace completion {

struct THctEntry {
    QString Hct;
    QString DrawDate; // the outside lab's draw date, short date form
    QString Location;
};

struct TDrawLineValues {
    QString NoDrawDays;
    QString ClinicId; // only its first ";" piece is sent
    std::optional<THctEntry> Hct;
};

// No-draw days that sort before "1" (empty or starting with "0") are sent empty.
QString NormalisedNoDrawDays(const QString& noDrawDays);
QString DrawLine(const TDrawLineValues& v);

} // namespace completion
