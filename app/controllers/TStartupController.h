#pragma once
// The loading of the record after sign-on: every remote procedure in its fixed order, and what
// each reply decides. A reply that ends the start shows its reason and no later call is made;
// each finished stage is handed to the window as values before the next call goes out, so the
// window shows the record while it loads (and a box a stage raises is open at its place).
#include "app/controllers/StartupCalls.h"
#include "app/controllers/StartupLoad.h"

#include <functional>

class TStartupController final {
public:
    using TShow = std::function<void(TStartupStage stage, const TStartupLoad& load)>;

    TStartupController(IStartupCalls& calls, TShow show);
    TStartupController(const TStartupController&) = delete;
    TStartupController& operator=(const TStartupController&) = delete;

    // Loads the record. False: the program must end (the reason has been shown, a refused call
    // included).
    bool Run(const TStartupInput& input);
    // The clinic's parameter set and its indication list, for the start-up and for a clinic
    // change. Absent (after its error box) when the clinic is not set up. A refused call throws.
    std::optional<TSiteLoad> LoadSite(const QString& clinicId, const QString& visitDateTime);

    const TStartupLoad& Loaded() const { return FLoad; }

private:
    bool Sequence(const TStartupInput& input);
    bool StepPatient(const QString& patientId);
    bool StepPatientCheck();
    void StepUser();
    bool StepClinics();
    bool StepSite();
    void StepHeaderData();
    bool StepRecordTop();
    void StepFlowsheet();
    void StepHistory(const QString& percentInGoalFlag);
    void Show(TStartupStage stage);

    IStartupCalls& FCalls;
    TShow FShow;
    TStartupLoad FLoad;
};
