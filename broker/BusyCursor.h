#pragma once
// Shows the hourglass while a blocking step runs, but only when the default cursor is
// showing (so a caller's own busy cursor is left alone), and puts it back afterwards,
// also when the step fails. Does nothing without a GUI application.
class TBusyCursor {
public:
    explicit TBusyCursor(bool wanted = true);
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    bool FShown = false;
};
