#pragma once
// The arguments of a remote procedure call as they travel on the wire.
#include <string>
#include <vector>

// Kinds of call argument, in their fixed order.
enum class TParamType { literal, reference, list, global, empty, stream, undefined };

// One subscript/value pair of a list or global argument, in the list's own order.
struct TWireEntry {
    std::string Subscript;
    std::string Value;
};

struct TWireArgument {
    TParamType PType = TParamType::literal;
    std::string Value;               // literal, reference, stream
    std::vector<TWireEntry> Entries; // list, global
};

// The character that stands in for an empty value inside a list.
inline constexpr char kEmptyListValue = '\x01';
