// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/text_import.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>

namespace quorvel {

namespace {

// Parses measured points from text, line by line, into column vectors. ParseCurveText cuts off a
// line, lets SeparatorOf choose a separator until the first data line has fixed it, and passes
// both to Numbers, which splits with Fields and converts with Number. The separator also decides
// how a comma inside a field is read, so the two travel together. A field that is not a number
// comes back up as nullopt, which ParseCurveText turns into a header or a BadLine status.
enum class Separator { Semicolon, Tab, Comma, Space };

std::string_view Trim(std::string_view s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// The order of the tests matters: a semicolon or tab wins over commas, so "1,5;2,5" gives 1.5 and
// 2.5 instead of being cut at its commas.
Separator SeparatorOf(std::string_view line) {
    if (line.find(';') != std::string_view::npos) return Separator::Semicolon;
    if (line.find('\t') != std::string_view::npos) return Separator::Tab;
    if (line.find(',') != std::string_view::npos) {
        // "1.5,2.5" and "1, 2" separate by commas; "1,5 2,5" has decimal commas between spaces.
        if (line.find('.') != std::string_view::npos) return Separator::Comma;
        if (line.find(", ") != std::string_view::npos || line.find(" ,") != std::string_view::npos)
            return Separator::Comma;
        // With no space inside the line, the comma must be what parts the fields: "1,5" becomes 1
        // and 5.
        if (Trim(line).find(' ') == std::string_view::npos) return Separator::Comma;
    }
    return Separator::Space;
}

std::vector<std::string_view> Fields(std::string_view line, Separator sep) {
    std::vector<std::string_view> out;
    // Runs of blanks collapse here, so no empty field arises. The other separators keep empty
    // fields: "1;;2" gives three, and Number then refuses the middle one.
    if (sep == Separator::Space) {
        size_t k = 0;
        while (k < line.size()) {
            while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
            const size_t start = k;
            while (k < line.size() && line[k] != ' ' && line[k] != '\t') ++k;
            if (k > start) out.push_back(line.substr(start, k - start));
        }
        return out;
    }
    const char c = sep == Separator::Semicolon ? ';' : sep == Separator::Tab ? '\t' : ',';
    size_t start = 0;
    for (;;) {
        const size_t end = line.find(c, start);
        // For the last field end is npos, and substr clamps the oversized count to the end of the
        // line.
        out.push_back(Trim(line.substr(start, end - start)));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

std::optional<double> Number(std::string_view field, bool decimalComma) {
    if (field.empty() || field.size() > 64) return std::nullopt;
    std::string text(field);
    if (decimalComma)
        for (char& ch : text)
            if (ch == ',') ch = '.';
    // from_chars takes a leading minus but no plus.
    if (text.front() == '+') text.erase(0, 1);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses trailing characters, as in "12mV"; isfinite refuses "inf" and "nan",
    // which from_chars would parse.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The numbers of a line, or nullopt when one field is not a number.
std::optional<std::vector<double>> Numbers(std::string_view line, Separator sep) {
    std::vector<double> values;
    for (const std::string_view field : Fields(line, sep)) {
        const auto v = Number(field, sep != Separator::Comma);
        if (!v) return std::nullopt;
        values.push_back(*v);
    }
    return values;
}

}  // namespace

TextImportResult ParseCurveText(std::string_view text) {
    TextImportResult r;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::optional<Separator> sep;
    size_t columns = 0;
    int lineNo = 0;
    bool headerAllowed = true;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (Trim(line).empty()) continue;
        const Separator lineSep = sep.value_or(SeparatorOf(line));
        const auto values = Numbers(line, lineSep);
        // Just one header is accepted, and only before the first data line. sep stays unset here,
        // so commas in a header do not bind the data lines to commas.
        if (!values && headerAllowed) {
            r.header = std::string(Trim(line));
            headerAllowed = false;
            continue;
        }
        headerAllowed = false;
        // Points of earlier lines remain in r on this return, so the caller has to look at status
        // before using the columns.
        if (!values || (columns != 0 && values->size() != columns) || values->size() < 2 ||
            values->size() > 3) {
            r.status = TextImportResult::Status::BadLine;
            r.line = lineNo;
            return r;
        }
        sep = lineSep;
        columns = values->size();
        r.hasTime = columns == 3;
        if (int(r.current.size()) >= kMaxImportedPoints) {
            r.status = TextImportResult::Status::TooLarge;
            r.line = lineNo;
            return r;
        }
        // Index of the potential, with the current right after it: "0;100;5" stores time 0,
        // potential 100 and current 5.
        const size_t p = columns == 3 ? 1 : 0;
        if (columns == 3) r.time.push_back((*values)[0]);
        r.potential.push_back((*values)[p]);
        r.current.push_back((*values)[p + 1]);
    }
    if (r.current.empty()) r.status = TextImportResult::Status::NoPoints;
    return r;
}

}  // namespace quorvel
