#pragma once
// One start-up of the real window against a server port, timed from the connect to the window
// shown with everything loaded; shared by the start-up benches.
#include <QString>

#include <functional>

struct TTimedStartup {
    bool Started = false; // the window was created and finished loading
    double Seconds = 0;
    int FlowsheetRows = 0;
    int ChartPoints = 0;
    int RoundTrips = 0; // up to the end of loading, when counted
};

// Starts the window for `patient` on `port` as the demo provider (signed on without a window).
// `roundTrips` (when given) is read at the moment loading ended.
TTimedStartup TimeStartup(unsigned short port, const QString& patient,
                          const std::function<int()>& roundTrips = {});

// A bench never waits on a message box: each one is printed to stderr and answered OK.
void PrintMessageBoxesToStderr();
