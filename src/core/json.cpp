// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <system_error>

namespace quorvel {

// Reads JSON text into a JsonValue tree and writes such a tree back as text. ParseJson runs a
// recursive-descent Parser: each parse method starts at pos_, moves it past what it accepts and
// returns false at the first fault, so the position is left for the error offset. Containers are
// filled through Append and Set, which refuse a value of the wrong kind by throwing. WriteJson
// goes the other way, with WriteValue walking the tree and appending to one string. The references
// Append and Set return point into vectors, so a later addition to the same container can
// invalidate them.
JsonValue& JsonValue::Append(JsonValue value) {
    if (kind_ != Kind::Array) throw std::logic_error("JSON APPEND TO A NON-ARRAY");
    items_.push_back(std::move(value));
    return items_.back();
}

// Replacing a member keeps its place in the order; only a new name goes to the end.
JsonValue& JsonValue::Set(const std::string& name, JsonValue value) {
    if (kind_ != Kind::Object) throw std::logic_error("JSON SET ON A NON-OBJECT");
    for (auto& member : members_)
        if (member.first == name) return member.second = std::move(value);
    members_.emplace_back(name, std::move(value));
    return members_.back().second;
}

// Linear search from the front. The pointer refers into members_, so it must not be kept across a
// Set that adds a member.
const JsonValue* JsonValue::Find(std::string_view name) const {
    for (const auto& member : members_)
        if (member.first == name) return &member.second;
    return nullptr;
}

namespace {

// Bounds the recursion of ParseValue. The outermost value has depth 0, so 64 nested arrays pass if
// the innermost is empty, while an element inside it would have depth 64 and is refused.
constexpr int kMaxDepth = 64;

// Works on a view of the caller's text, which must stay alive until Run returns; the resulting
// tree owns copies of its strings. One instance parses one text, since pos_ is not reset.
class Parser {
  public:
    explicit Parser(std::string_view text) : text_(text) {}

    JsonParseResult Run() {
        // Error offsets still count these three bytes, because pos_ indexes the whole text.
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
        JsonValue value;
        SkipSpace();
        if (!ParseValue(value, 0)) return {std::nullopt, pos_};
        SkipSpace();
        // Anything left after the value is a fault, as in "1 2" or "01", where the number ends
        // after the 0.
        if (pos_ != text_.size()) return {std::nullopt, pos_};
        return {std::move(value), 0};
    }

  private:
    std::string_view text_;
    size_t pos_ = 0;

    bool AtEnd() const { return pos_ >= text_.size(); }
    // The '\0' at the end matches no JSON token, so callers can test the next character without a
    // separate end check.
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

    void SkipSpace() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r'))
            ++pos_;
    }

    bool Literal(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    bool ParseValue(JsonValue& out, int depth) {
        if (depth >= kMaxDepth) return false;
        switch (Peek()) {
            case '{':
                return ParseObject(out, depth);
            case '[':
                return ParseArray(out, depth);
            case '"': {
                std::string s;
                if (!ParseString(s)) return false;
                out = JsonValue(std::move(s));
                return true;
            }
            case 't':
                // Set before the word is checked; harmless on a mismatch, as Run then drops the
                // whole tree.
                out = JsonValue(true);
                return Literal("true");
            case 'f':
                out = JsonValue(false);
                return Literal("false");
            case 'n':
                out = JsonValue();
                return Literal("null");
            default:
                return ParseNumber(out);
        }
    }

    bool ParseObject(JsonValue& out, int depth) {
        ++pos_;
        out = JsonValue::Object();
        SkipSpace();
        if (Peek() == '}') return ++pos_, true;
        for (;;) {
            SkipSpace();
            std::string name;
            if (Peek() != '"' || !ParseString(name)) return false;
            // Set would silently replace the earlier member, so a repeated name has to be caught
            // before it. Names are compared after their escapes are decoded.
            if (out.Find(name) != nullptr) return false;
            SkipSpace();
            if (Peek() != ':') return false;
            ++pos_;
            SkipSpace();
            JsonValue value;
            if (!ParseValue(value, depth + 1)) return false;
            out.Set(name, std::move(value));
            SkipSpace();
            // After a comma the loop demands another member, so a trailing comma as in {"a":1,}
            // fails at the closing brace.
            if (Peek() == ',') {
                ++pos_;
                continue;
            }
            if (Peek() != '}') return false;
            ++pos_;
            return true;
        }
    }

    bool ParseArray(JsonValue& out, int depth) {
        ++pos_;
        out = JsonValue::Array();
        SkipSpace();
        if (Peek() == ']') return ++pos_, true;
        for (;;) {
            SkipSpace();
            JsonValue value;
            if (!ParseValue(value, depth + 1)) return false;
            out.Append(std::move(value));
            SkipSpace();
            if (Peek() == ',') {
                ++pos_;
                continue;
            }
            if (Peek() != ']') return false;
            ++pos_;
            return true;
        }
    }

    // Reads exactly four hex digits, most significant first: "00e9" gives 0xE9.
    bool Hex4(uint32_t& code) {
        if (pos_ + 4 > text_.size()) return false;
        code = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text_[pos_++];
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= uint32_t(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // Expects a code point up to 0x10FFFF that is no surrogate, which Escape ensures. For example
    // 0xE9 becomes two bytes: 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
    static void PutUtf8(std::string& out, uint32_t code) {
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }

    bool Escape(std::string& out) {
        const char c = Peek();
        ++pos_;
        switch (c) {
            case '"':
                out += '"';
                return true;
            case '\\':
                out += '\\';
                return true;
            case '/':
                out += '/';
                return true;
            case 'b':
                out += '\b';
                return true;
            case 'f':
                out += '\f';
                return true;
            case 'n':
                out += '\n';
                return true;
            case 'r':
                out += '\r';
                return true;
            case 't':
                out += '\t';
                return true;
            case 'u':
                break;
            default:
                return false;
        }
        uint32_t code = 0;
        if (!Hex4(code)) return false;
        // A low surrogate is valid only as the second half of a pair, which is consumed together
        // with its high half below.
        if (code >= 0xDC00 && code <= 0xDFFF) return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            uint32_t low = 0;
            if (!Literal("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        PutUtf8(out, code);
        return true;
    }

    // One UTF-8 sequence copied as it stands; overlong forms and surrogates are refused.
    bool Utf8(std::string& out) {
        const auto lead = uint8_t(text_[pos_]);
        int extra = 0;
        uint32_t code = 0;
        // The lead byte gives the sequence length and the top bits of the code. 0xC0 and 0xC1
        // could only start overlong forms, and bytes above 0xF4 only codes beyond 0x10FFFF.
        if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1, code = lead & 0x1F;
        else if (lead >= 0xE0 && lead <= 0xEF)
            extra = 2, code = lead & 0x0F;
        else if (lead >= 0xF0 && lead <= 0xF4)
            extra = 3, code = lead & 0x07;
        else
            return false;
        if (pos_ + size_t(extra) >= text_.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto cont = uint8_t(text_[pos_ + size_t(k)]);
            if ((cont & 0xC0) != 0x80) return false;
            code = (code << 6) | (cont & 0x3F);
        }
        // Two-byte overlongs are already excluded by the lead byte. Here E0 80 80 fails as code 0
        // in three bytes, and ED A0 80 as the surrogate 0xD800.
        if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        out.append(text_.substr(pos_, size_t(extra) + 1));
        pos_ += size_t(extra) + 1;
        return true;
    }

    // Called with pos_ on the opening quote; appends to out, so the caller passes an empty string.
    // Text that ends before the closing quote is a fault.
    bool ParseString(std::string& out) {
        ++pos_;
        while (!AtEnd()) {
            // Unsigned, because with a signed char the bytes from 0x80 up would be negative and
            // fall under the control character test.
            const auto c = uint8_t(text_[pos_]);
            if (c == '"') return ++pos_, true;
            if (c < 0x20) return false;
            if (c == '\\') {
                ++pos_;
                if (!Escape(out)) return false;
            } else if (c < 0x80) {
                out += char(c);
                ++pos_;
            } else if (!Utf8(out)) {
                return false;
            }
        }
        return false;
    }

    bool Digits() {
        const size_t start = pos_;
        while (!AtEnd() && Peek() >= '0' && Peek() <= '9') ++pos_;
        return pos_ > start;
    }

    // Checks the JSON grammar by hand first, since from_chars alone would also take forms such as
    // "inf" or "01".
    bool ParseNumber(JsonValue& out) {
        const size_t start = pos_;
        if (Peek() == '-') ++pos_;
        if (Peek() == '0') {
            ++pos_;
        } else if (!Digits()) {
            return false;
        }
        if (Peek() == '.') {
            ++pos_;
            if (!Digits()) return false;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++pos_;
            if (Peek() == '+' || Peek() == '-') ++pos_;
            if (!Digits()) return false;
        }
        double value = 0.0;
        // from_chars ignores the locale. A number too large for a double, such as 1e999, is
        // refused, and pos_ goes back so that the error offset names its first character.
        const auto [end, ec] = std::from_chars(text_.data() + start, text_.data() + pos_, value);
        if (ec != std::errc() || end != text_.data() + pos_ || !std::isfinite(value)) {
            pos_ = start;
            return false;
        }
        out = JsonValue(value);
        return true;
    }
};

void WriteString(std::string& out, const std::string& text) {
    out += '"';
    for (const char ch : text) {
        const auto c = uint8_t(ch);
        switch (ch) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    static const char kHex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

void WriteNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // The shortest form of a double needs at most 24 characters, as in -2.2250738585072014e-308.
    // to_chars adds no terminator, hence the append by length.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// The caller has already indented the value's first line, so only the lines after it are padded
// here: elements one level deeper, the closing bracket at the value's own level. At indent 1 that
// is 8 and 4 spaces.
void WriteValue(std::string& out, const JsonValue& value, int indent) {
    const std::string pad(size_t(indent + 1) * 4, ' ');
    const std::string closePad(size_t(indent) * 4, ' ');
    switch (value.GetKind()) {
        case JsonValue::Kind::Null:
            out += "null";
            return;
        case JsonValue::Kind::Bool:
            out += value.AsBool() ? "true" : "false";
            return;
        case JsonValue::Kind::Number:
            WriteNumber(out, value.AsNumber());
            return;
        case JsonValue::Kind::String:
            WriteString(out, value.AsString());
            return;
        case JsonValue::Kind::Array:
            if (value.Items().empty()) {
                out += "[]";
                return;
            }
            out += "[\n";
            for (size_t k = 0; k < value.Items().size(); ++k) {
                out += pad;
                WriteValue(out, value.Items()[k], indent + 1);
                out += k + 1 < value.Items().size() ? ",\n" : "\n";
            }
            out += closePad + "]";
            return;
        case JsonValue::Kind::Object:
            if (value.Members().empty()) {
                out += "{}";
                return;
            }
            out += "{\n";
            for (size_t k = 0; k < value.Members().size(); ++k) {
                out += pad;
                WriteString(out, value.Members()[k].first);
                out += ": ";
                WriteValue(out, value.Members()[k].second, indent + 1);
                out += k + 1 < value.Members().size() ? ",\n" : "\n";
            }
            out += closePad + "}";
            return;
    }
}

}  // namespace

JsonParseResult ParseJson(std::string_view text) {
    return Parser(text).Run();
}

std::string WriteJson(const JsonValue& value) {
    std::string out;
    WriteValue(out, value, 0);
    out += '\n';
    return out;
}

}  // namespace quorvel
