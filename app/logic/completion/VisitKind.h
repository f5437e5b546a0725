#pragma once
// The visit kind chosen in the encounter data group, and whether the visit files no
// encounter data.
namespace completion {

enum class TVisitKind {
    None,
    PhoneSimple,
    PhoneComplex,
    InitialOffice,
    SubsequentOffice,
    OrientationClass,
    Letter
};

struct TVisitKindChoice {
    TVisitKind Kind = TVisitKind::None;
    bool NoFile = false; // "Do not file data for this visit"
};

} // namespace completion
