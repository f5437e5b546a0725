/*
 * Holds the arguments of a call and turns them into wire form and back. Callers fill records
 * through TParams::operator[], ToWire copies them out as single-byte text, and FromWire puts back
 * the list values that sending changed. A TMult keeps its pairs in a vector for their order and a
 * hash from folded subscript to vector position for look-up, and the two must change together.
 * Records point back to their list, which lets a failed read name the broker and the argument.
 */
#include "broker/Params.h"

#include <QObject>

#include <algorithm>

namespace {

// Subscripts compare ignoring case; the folded form is the key of the position index.
QString Folded(const QString& subscript) {
    return subscript.toUpper();
}

std::string ToWireText(const QString& text) {
    return text.toLatin1().toStdString();
}

// The size is passed along so that zero bytes inside the text are kept.
QString FromWireText(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

// ---------------------------------------------------------------- TMultRef

TMultRef& TMultRef::operator=(const QString& value) {
    // The list changes only here, so merely naming a subscript with [] does not add it.
    FMult.Set(FSubscript, value);
    return *this;
}

QString TMultRef::Value() const {
    return FMult.Get(FSubscript);
}

// ---------------------------------------------------------------- TMult

TMult::TMult(QString name, TParamRecord* owner) : FName(std::move(name)), FOwner(owner) {}

void TMult::Set(const QString& subscript, const QString& value) {
    const QString key = Folded(subscript);
    if (!FSorted) {
        // One look-up: a new subscript gets the next position, a known one its value replaced.
        const qsizetype before = FIndex.size();
        // operator[] inserts position 0 for a new key, so an unchanged size means the key was
        // known. With three entries, a new key grows the hash from 3 to 4 and gets position 3, the
        // slot push_back fills next.
        int& position = FIndex[key];
        if (FIndex.size() == before) {
            // The entry keeps the spelling its subscript had when it was added.
            FEntries[static_cast<std::size_t>(position)].Value = value;
            return;
        }
        position = Count();
        FEntries.push_back({subscript, value});
        return;
    }
    if (const auto found = FIndex.constFind(key); found != FIndex.constEnd()) {
        FEntries[static_cast<std::size_t>(*found)].Value = value;
        return;
    }
    const int at = SortedInsertPoint(key);
    FEntries.insert(FEntries.begin() + at, MultEntry{subscript, value});
    // The insertion moves every later entry up by one, so their stored positions must be rebuilt.
    Reindex();
}

QString TMult::Get(const QString& subscript) const {
    const int at = Position(subscript);
    if (at >= 0) {
        return FEntries[static_cast<std::size_t>(at)].Value;
    }
    QString prefix;
    // The prefix needs the whole chain from list to record to parameter list to broker. For a
    // broker named B1 and record 2 the text begins "B1.Param[2].Mult[X]"; without that chain it
    // begins with the list's own name.
    if (FOwner != nullptr && FOwner->Owner() != nullptr) {
        const QString brokerPrefix = FOwner->Owner()->ErrorPrefix();
        if (!brokerPrefix.isEmpty()) {
            prefix = brokerPrefix + QString::number(FOwner->Index()) + QStringLiteral("].");
        }
    }
    const QString name = FName.isEmpty() ? QStringLiteral("TMult_instance") : FName;
    const QString message = prefix + name + u'[' + subscript + u']' + QStringLiteral("\r\nis undefined");
    throw EMultError(message.toStdString());
}

QString TMult::First() const {
    return FEntries.empty() ? QString() : FEntries.front().Subscript;
}

QString TMult::Last() const {
    return FEntries.empty() ? QString() : FEntries.back().Subscript;
}

int TMult::Position(const QString& subscript) const {
    return FIndex.value(Folded(subscript), -1);
}

QString TMult::Subscript(int position) const {
    if (position < 0 || position >= Count()) {
        return {};
    }
    return FEntries[static_cast<std::size_t>(position)].Subscript;
}

QString TMult::Order(const QString& subscript, int direction) const {
    if (direction == 0) {
        return {};
    }
    if (subscript.isEmpty()) {
        return direction > 0 ? First() : Last();
    }
    const int at = Position(subscript);
    if (at < 0) {
        return {};
    }
    // A step past either end asks for position Count or -1, which Subscript answers with empty
    // text.
    return Subscript(direction > 0 ? at + 1 : at - 1);
}

void TMult::SetSorted(bool sorted) {
    if (sorted == FSorted) {
        return;
    }
    FSorted = sorted;
    // Turning sorting off leaves the entries where they are, so the index still fits and nothing
    // needs doing.
    if (FSorted) {
        std::stable_sort(FEntries.begin(), FEntries.end(), [](const MultEntry& a, const MultEntry& b) {
            return QString::compare(a.Subscript, b.Subscript, Qt::CaseInsensitive) < 0;
        });
        Reindex();
    }
}

void TMult::Clear() {
    FEntries.clear();
    FIndex.clear();
}

void TMult::Assign(const TMult& other) {
    // Without this test, assigning a list to itself would clear the source before it is copied.
    if (&other == this) {
        return;
    }
    Clear();
    // Going through Set places the entries by this list's own Sorted setting; the other list's
    // setting and name are not copied.
    for (const MultEntry& e : other.FEntries) {
        Set(e.Subscript, e.Value);
    }
}

void TMult::Assign(const QStringList& lines) {
    Clear();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // In a sorted list these subscripts compare as text, so "10" comes before "2".
        Set(QString::number(i), lines[i]);
    }
}

void TMult::Reindex() {
    FIndex.clear();
    for (int i = 0; i < Count(); ++i) {
        FIndex.insert(Folded(FEntries[static_cast<std::size_t>(i)].Subscript), i);
    }
}

int TMult::SortedInsertPoint(const QString& folded) const {
    const auto at = std::lower_bound(FEntries.begin(), FEntries.end(), folded,
                                     [](const MultEntry& e, const QString& key) {
                                         // This must be the same comparison that SetSorted sorts
                                         // by, or the binary search would run over a list that is
                                         // out of order for it.
                                         return QString::compare(e.Subscript, key, Qt::CaseInsensitive) < 0;
                                     });
    return static_cast<int>(at - FEntries.begin());
}

// ---------------------------------------------------------------- TParamRecord

TParamRecord::TParamRecord(TParams* owner) : Mult(QStringLiteral("Mult"), this), FOwner(owner) {}

int TParamRecord::Index() const {
    return FOwner == nullptr ? -1 : FOwner->IndexOf(this);
}

// ---------------------------------------------------------------- TParams

TParams::TParams(QObject* broker) : FBroker(broker) {}

TParams::~TParams() = default;

TParamRecord& TParams::operator[](int index) {
    if (index < 0) {
        throw std::out_of_range("parameter index below 0");
    }
    while (static_cast<int>(FRecords.size()) <= index) {
        // Records are held by pointer, so a reference handed out earlier stays valid while the
        // list grows; Clear and Assign end it.
        FRecords.push_back(std::make_unique<TParamRecord>(this));
    }
    return *FRecords[static_cast<std::size_t>(index)];
}

const TParamRecord* TParams::At(int index) const {
    if (index < 0 || index >= static_cast<int>(FRecords.size())) {
        return nullptr;
    }
    return FRecords[static_cast<std::size_t>(index)].get();
}

void TParams::Clear() {
    FRecords.clear();
}

void TParams::Assign(const TParams& other) {
    if (&other == this) {
        return;
    }
    Clear();
    for (const auto& source : other.FRecords) {
        auto copy = std::make_unique<TParamRecord>(this);
        copy->Value = source->Value;
        copy->PType = source->PType;
        // Mult.Assign does not carry this setting over, and on the still empty list there is
        // nothing to sort.
        copy->Mult.SetSorted(source->Mult.Sorted());
        copy->Mult.Assign(source->Mult);
        FRecords.push_back(std::move(copy));
    }
}

QString TParams::ErrorPrefix() const {
    if (FBroker == nullptr) {
        return {};
    }
    const QString name =
        FBroker->objectName().isEmpty() ? QStringLiteral("TTelvar_instance") : FBroker->objectName();
    return name + QStringLiteral(".Param[");
}

int TParams::IndexOf(const TParamRecord* record) const {
    for (std::size_t i = 0; i < FRecords.size(); ++i) {
        if (FRecords[i].get() == record) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::vector<TWireArgument> TParams::ToWire() const {
    std::vector<TWireArgument> wire;
    wire.reserve(FRecords.size());
    for (const auto& record : FRecords) {
        TWireArgument arg;
        arg.PType = record->PType;
        arg.Value = ToWireText(record->Value);
        // Other kinds send only their value; subscripts they may hold stay behind.
        if (record->PType == TParamType::list || record->PType == TParamType::global) {
            const auto& entries = record->Mult.Entries();
            arg.Entries.reserve(entries.size());
            for (const MultEntry& e : entries) {
                arg.Entries.push_back({ToWireText(e.Subscript), ToWireText(e.Value)});
            }
        }
        wire.push_back(std::move(arg));
    }
    return wire;
}

void TParams::FromWire(const std::vector<TWireArgument>& wire) {
    // Records are matched with what was sent by position alone, so the list must keep its order
    // between ToWire and FromWire.
    const std::size_t n = std::min(wire.size(), FRecords.size());
    for (std::size_t i = 0; i < n; ++i) {
        TParamRecord& record = *FRecords[i];
        if (record.PType != TParamType::list && record.PType != TParamType::global) {
            continue;
        }
        // Only the empty values changed on the way out; they now hold byte 1.
        const auto& sent = wire[i].Entries;
        const auto& entries = record.Mult.Entries();
        for (std::size_t k = 0; k < sent.size() && k < entries.size(); ++k) {
            if (entries[k].Value.isEmpty()) {
                // The subscript is already in the list, so Set replaces the value in place and
                // `entries` stays valid during the loop.
                record.Mult.Set(entries[k].Subscript, FromWireText(sent[k].Value));
            }
        }
    }
}
