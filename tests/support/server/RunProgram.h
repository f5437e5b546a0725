#pragma once
// Runs a program of the project (no shell) with its arguments and waits for it to end, for the
// tests that check what the server program itself prints and returns.
#include <string>
#include <vector>

struct TProgramResult {
    int Status = -1;    // the exit status; -1 when it did not exit by itself
    std::string Output; // standard output and standard error together
};

TProgramResult RunProgram(std::vector<std::string> argv);
