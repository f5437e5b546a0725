#pragma once
// The lexicon's remote procedures as the look-up calls them.
#include <QString>
#include <QStringList>

namespace lexicon {

// "KDWLEX GETFREQ": how many terms the text matches; the first result line as a whole number.
// A reply that is not one is refused with std::runtime_error.
int CountLexiconMatches(const QString& searchText);

// "KDWLEX GETI10DX" (search text, date) for an extended diagnosis search with ICD-10 active,
// else "KDWVQE4 LEX" (search text, application text, date, extended 1/0, true). The result
// lines replace `lines`.
void SearchLexicon(QStringList& lines, const QString& searchText, int app, bool icd10Active, bool extended,
                   double date);

// "KDWVQE LEXCODE" (term identifier, application text, date): piece 1 of the first line.
QString LexiconTermCode(int termId, int app, double date);

} // namespace lexicon
