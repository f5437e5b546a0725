#pragma once
// The arguments of the next remote procedure call: an indexed list of parameter records,
// each with a value, a kind and, for list and global arguments, a list of subscripts.
#include "broker/wire/Arguments.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <vector>

class QObject;
class TParams;
class TParamRecord;
class TMult;

// Reading a subscript that a list does not hold.
class EMultError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One subscript/value pair of a TMult.
struct MultEntry {
    QString Subscript;
    QString Value;
};

// Stands for one subscript of a TMult: assigning writes the value (adding the subscript at
// the end when it is new); reading gives the value or raises EMultError.
class TMultRef {
public:
    TMultRef(TMult& mult, QString subscript) : FMult(mult), FSubscript(std::move(subscript)) {}
    TMultRef& operator=(const QString& value);
    TMultRef& operator=(const TMultRef& other) { return *this = other.Value(); }
    operator QString() const { return Value(); }
    QString Value() const;

private:
    TMult& FMult;
    QString FSubscript;
};

// The list of a `list` or `global` argument. Subscripts compare ignoring case, so each is
// unique in that sense. Entries keep insertion order unless Sorted is set.
class TMult {
public:
    explicit TMult(QString name = {}, TParamRecord* owner = nullptr);
    TMult(const TMult&) = delete;
    TMult& operator=(const TMult&) = delete;

    TMultRef operator[](const QString& subscript) { return TMultRef(*this, subscript); }
    QString operator[](const QString& subscript) const { return Get(subscript); }

    // Adds the subscript at the end (or at its sorted place) or replaces its value.
    void Set(const QString& subscript, const QString& value);
    // The value of the subscript; EMultError "<prefix>Mult[X]\r\nis undefined" when absent.
    QString Get(const QString& subscript) const;
    bool Contains(const QString& subscript) const { return Position(subscript) >= 0; }

    int Count() const { return static_cast<int>(FEntries.size()); }
    QString First() const;
    QString Last() const;
    // Index of the subscript, -1 when absent.
    int Position(const QString& subscript) const;
    // Subscript at a position; empty text outside 0 to Count - 1.
    QString Subscript(int position) const;
    // The next (direction > 0) or previous (direction < 0) subscript after `subscript` by
    // position; empty at the ends or for an unknown subscript. An empty starting subscript
    // gives the first (direction > 0) or last subscript.
    QString Order(const QString& subscript, int direction) const;

    bool Sorted() const { return FSorted; }
    void SetSorted(bool sorted);

    void Clear();
    void Assign(const TMult& other);
    // Line i under the subscript i in decimal, starting at "0".
    void Assign(const QStringList& lines);

    const std::vector<MultEntry>& Entries() const { return FEntries; }
    QString Name() const { return FName; }
    void SetName(const QString& name) { FName = name; }

private:
    void Reindex();
    int SortedInsertPoint(const QString& folded) const;

    QString FName;
    TParamRecord* FOwner = nullptr;
    bool FSorted = false;
    std::vector<MultEntry> FEntries;
    QHash<QString, int> FIndex; // case-folded subscript -> position
};

// One argument of a call.
class TParamRecord {
public:
    explicit TParamRecord(TParams* owner = nullptr);
    TParamRecord(const TParamRecord&) = delete;
    TParamRecord& operator=(const TParamRecord&) = delete;

    QString Value;
    TParamType PType = TParamType::undefined;
    TMult Mult; // named "Mult"

    TParams* Owner() const { return FOwner; }
    // The index of this record in its owner, -1 when it has none.
    int Index() const;

private:
    TParams* FOwner;
};

// The argument list of a broker. Reading index i at or beyond Count first extends the list
// to i + 1 entries of kind `undefined` with an empty value.
class TParams {
public:
    explicit TParams(QObject* broker = nullptr);
    TParams(const TParams&) = delete;
    TParams& operator=(const TParams&) = delete;
    ~TParams();

    TParamRecord& operator[](int index);
    // Existing entries only; nullptr beyond Count.
    const TParamRecord* At(int index) const;
    unsigned short Count() const { return static_cast<unsigned short>(FRecords.size()); }
    void Clear();
    // Clears, then copies each entry's value, kind and list.
    void Assign(const TParams& other);

    // "<broker name or TTelvar_instance>.Param[" when this list belongs to a broker, else empty.
    QString ErrorPrefix() const;
    int IndexOf(const TParamRecord* record) const;

    // The arguments as they go on the wire (single-byte text).
    std::vector<TWireArgument> ToWire() const;
    // Writes list values back after sending (an empty value went out as byte 1).
    void FromWire(const std::vector<TWireArgument>& wire);

private:
    QObject* FBroker;
    std::vector<std::unique_ptr<TParamRecord>> FRecords;
};
