/*
 * Checks how a numeric code becomes text and how that text ends up in an exception: a code in the
 * table gives its message, an unlisted one its own number in decimal.
 */
#include "broker/wire/ErrorTable.h"
#include "broker/wire/BrokerError.h"

#include <gtest/gtest.h>

TEST(ErrorTable, HasEveryTextAndNumbersForTheRest) {
    EXPECT_EQ(ErrorTableSize(), 68);
    EXPECT_EQ(ErrorMnemonic(10060), "WSAETIMEDOUT - Connection timed out.");
    EXPECT_EQ(ErrorMnemonic(10013), "WXAEACCES - Permission denied.");
    // The text is compared byte for byte, so the lone carriage return inside it has to survive in
    // the table.
    EXPECT_EQ(ErrorMnemonic(20006), "RpcVersion cannot be empty.\rDefault is 0 (zero).");
    EXPECT_EQ(ErrorMnemonic(11004), "WSANO_DATA - Valid name, no data record of requested type.");
    EXPECT_EQ(ErrorMnemonic(20201), "Remote procedure not registered to application.");
    EXPECT_EQ(ErrorMnemonic(0), "No error code returned");
    EXPECT_EQ(ErrorMnemonic(12345), "12345");
}

TEST(BrokerError, CarriesTheFramedMessage) {
    const EBrokerError server = MakeBrokerError("no such patient", kCodeServerError);
    EXPECT_STREQ(server.what(),
                 "Error encountered.\r\nFunction was: no such patient\r\nError was: M Error - Use ^ZQLG");
    EXPECT_EQ(server.Action, "no such patient");
    EXPECT_EQ(server.Code, 20002);
    EXPECT_EQ(server.Mnemonic, "M Error - Use ^ZQLG");
    // The code alone selects the mnemonic; the action text is carried along without being looked
    // up.
    const EBrokerError reads =
        MakeBrokerError("Repeated Incomplete Reads on the server", kCodeIncompleteReads);
    EXPECT_EQ(reads.Mnemonic, "Server unable to read input data correctly.");
}
