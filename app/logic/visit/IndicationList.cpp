/*
 * Places a new indication in the sorted list while keeping the "Other" items at the end. A look-up
 * answer is first turned into the list's own "name^code" order by IndicationItemFromLookup.
 */
#include "app/logic/visit/IndicationList.h"

#include <algorithm>

namespace visit {

namespace {

bool IsOther(const QString& item) {
    return item.section(QLatin1Char('^'), 0, 0) == u"Other";
}

} // namespace

std::optional<TIndicationInsert> InsertIndication(const QStringList& items, const QString& newItem) {
    if (items.contains(newItem))
        return std::nullopt;
    TIndicationInsert insert;
    QStringList others;
    for (const QString& item : items)
        (IsOther(item) ? others : insert.Items).append(item);
    insert.Items.append(newItem);
    // Only the name before "^" is compared, ignoring case. The sort is stable and the new item was
    // appended last, so it lands after existing items of the same name.
    std::stable_sort(insert.Items.begin(), insert.Items.end(), [](const QString& a, const QString& b) {
        return a.section(QLatin1Char('^'), 0, 0)
                   .compare(b.section(QLatin1Char('^'), 0, 0), Qt::CaseInsensitive) < 0;
    });
    insert.NewIndex = int(insert.Items.indexOf(newItem));
    // Existing "Other" items go back unchanged; a plain "Other" is added when there was none.
    insert.Items.append(others.isEmpty() ? QStringList{QStringLiteral("Other")} : others);
    return insert;
}

std::optional<QString> IndicationItemFromLookup(const QString& answer) {
    if (answer.isEmpty())
        return std::nullopt;
    const QString code = answer.section(QLatin1Char('^'), 0, 0);
    const QString text = answer.section(QLatin1Char('^'), 1, 1);
    return text + QLatin1Char('^') + code;
}

} // namespace visit
