#pragma once
// The indication list: items "name^code" with "Other" last. A diagnosis looked up through
// "Other" joins the list in its alphabetical place.
#include <QString>
#include <QStringList>

#include <optional>

namespace visit {

struct TIndicationInsert {
    QStringList Items; // the items, sorted, the new one among them, "Other" last
    int NewIndex = -1;
};

// Nothing when the list already holds the identical item.
std::optional<TIndicationInsert> InsertIndication(const QStringList& items, const QString& newItem);

// The item a look-up answer "code^text..." makes: text + "^" + code; nothing for an empty
// (cancelled) answer.
std::optional<QString> IndicationItemFromLookup(const QString& answer);

} // namespace visit
