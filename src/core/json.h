// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel {

// A JSON value for our own small files (substance tables, data package descriptors). Objects
// keep their members in the order read or added, so a file written back reads the same.
class JsonValue {
  public:
    enum class Kind { Null, Bool, Number, String, Array, Object };
    using Member = std::pair<std::string, JsonValue>;

    JsonValue() = default;
    JsonValue(bool value) : kind_(Kind::Bool), bool_(value) {}
    JsonValue(double value) : kind_(Kind::Number), number_(value) {}
    JsonValue(int value) : kind_(Kind::Number), number_(value) {}
    JsonValue(std::string value) : kind_(Kind::String), string_(std::move(value)) {}
    JsonValue(const char* value) : kind_(Kind::String), string_(value) {}
    static JsonValue Array() { return JsonValue(Kind::Array); }
    static JsonValue Object() { return JsonValue(Kind::Object); }

    Kind GetKind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsNumber() const { return kind_ == Kind::Number; }
    bool IsString() const { return kind_ == Kind::String; }
    bool IsArray() const { return kind_ == Kind::Array; }
    bool IsObject() const { return kind_ == Kind::Object; }
    bool IsBool() const { return kind_ == Kind::Bool; }

    bool AsBool() const { return bool_; }
    double AsNumber() const { return number_; }
    const std::string& AsString() const { return string_; }
    const std::vector<JsonValue>& Items() const { return items_; }
    const std::vector<Member>& Members() const { return members_; }

    // Arrays: appends. Objects: sets a member (replacing one of the same name).
    JsonValue& Append(JsonValue value);
    JsonValue& Set(const std::string& name, JsonValue value);
    // The member of that name, or nullptr (also for a value that is not an object).
    const JsonValue* Find(std::string_view name) const;

  private:
    explicit JsonValue(Kind kind) : kind_(kind) {}
    Kind kind_ = Kind::Null;
    bool bool_ = false;
    double number_ = 0.0;
    std::string string_;
    std::vector<JsonValue> items_;
    std::vector<Member> members_;
};

struct JsonParseResult {
    std::optional<JsonValue> value;  // nullopt when the text is not valid JSON
    size_t errorOffset = 0;          // byte offset of the first fault
};

// Strict JSON: one value with optional white space around it, UTF-8 strings (invalid
// sequences, unescaped control characters and lone surrogates refused), no duplicate member
// names, numbers that fit a double, nesting at most 64 deep. A UTF-8 byte order mark is
// skipped.
JsonParseResult ParseJson(std::string_view text);

// Indented by four spaces per level, one member per line, LF line ends; numbers in the shortest
// form that reads back to the same double; a number that is not finite is written as null.
std::string WriteJson(const JsonValue& value);

}  // namespace quorvel
