#pragma once
// The failure of every connect or call: the step that failed, the code and its table text.
#include <stdexcept>
#include <string>

class EBrokerError : public std::runtime_error {
public:
    EBrokerError(const std::string& message, std::string action, int code, std::string mnemonic)
        : std::runtime_error(message), Action(std::move(action)), Code(code), Mnemonic(std::move(mnemonic)) {}

    std::string Action;
    int Code = 0;
    std::string Mnemonic;
};

// "Error encountered.\r\nFunction was: " + action + "\r\nError was: " + the table text for code.
EBrokerError MakeBrokerError(std::string action, int code);
