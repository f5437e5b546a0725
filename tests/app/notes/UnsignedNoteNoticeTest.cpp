// The start-up notice of the user's unsigned notes, from the patient line's count and date.
#include "app/logic/notes/UnsignedNoteNotice.h"

#include <gtest/gtest.h>

namespace {

// Runs a table of count and date texts through app::UnsignedNoteNotice and compares the complete
// wording, line break included. A count that is not a positive number must give an empty notice
// even when a date is there, as with abc or -1.
TEST(UnsignedNoteNotice, PlainWordsForOneOrSeveralNotesAndNothingWithoutOne) {
    const struct {
        const char* Count;
        const char* Date;
        const char* Notice;
    } cases[] = {
        {"0", "", ""},
        {"", "", ""}, // a server that does not send the count
        {"abc", "12/18/2026", ""},
        {"-1", "12/18/2026", ""},
        {"1", "12/18/2026",
         "You have an unsigned progress note for this patient from 12/18/2026.\r\n"
         "It is waiting on the server for your signature; please sign it in Nuvrel."},
        {"1", "",
         "You have an unsigned progress note for this patient.\r\n"
         "It is waiting on the server for your signature; please sign it in Nuvrel."},
        {"3", "12/18/2026",
         "You have 3 unsigned progress notes for this patient, the newest from 12/18/2026.\r\n"
         "They are waiting on the server for your signature; please sign them in Nuvrel."},
    };
    // The date appears only if one was sent, and the count only from several notes on. The count
    // and date streamed at the end name the failing row.
    for (const auto& c : cases)
        EXPECT_EQ(app::UnsignedNoteNotice(QString::fromLatin1(c.Count), QString::fromLatin1(c.Date)),
                  QString::fromLatin1(c.Notice))
            << c.Count << " " << c.Date;
}

} // namespace
