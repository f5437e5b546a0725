/*
 * Builds the broker's exception from a failed step and its code, looking up the code's text.
 */
#include "BrokerError.h"

#include "ErrorTable.h"

EBrokerError MakeBrokerError(std::string action, int code) {
    std::string mnemonic = ErrorMnemonic(code);
    // Composed first, because the return statement moves action and mnemonic away.
    const std::string message =
        "Error encountered.\r\nFunction was: " + action + "\r\nError was: " + mnemonic;
    return EBrokerError(message, std::move(action), code, std::move(mnemonic));
}
