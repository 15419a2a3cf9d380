// SPDX-License-Identifier: GPL-3.0-or-later
#include "evaluation/substance_table.h"

#include <cmath>
#include <initializer_list>

#include "core/json.h"

namespace quorvel {

namespace {

// Converts substance tables to and from JSON text and checks single substances for the editing
// dialog. Encoding wraps the objects from SubstanceJson in a root that carries a format name and a
// version. Decoding verifies that root first, then passes each list item to ReadSubstance, and the
// first error refuses the whole text. Member names and the words for shape and method appear on
// both the writing and the reading side, so a change to one needs the same change to the other.
const char* ShapeName(int shape) {
    return shape == substance_shape::Wave ? "wave" : "peak";
}

JsonValue SubstanceJson(const Substance& s) {
    JsonValue o = JsonValue::Object();
    o.Set("name", s.name);
    o.Set("potential_mV", s.potential);
    o.Set("halfWindow_mV", s.halfWindow);
    o.Set("minHeight_uA", s.minHeight);
    o.Set("shape", ShapeName(s.shape));
    // The method is written only along with a file. A substance without one loses its method in
    // the text and gets the default 1 when decoded.
    if (!s.calibrationFile.empty()) {
        o.Set("calibrationFile", s.calibrationFile);
        o.Set("calibrationMethod", s.calibrationMethod == 0 ? "comparison" : "curve");
    }
    return o;
}

// Lets the decoder refuse a misspelled optional member, which would otherwise go unnoticed and
// leave the default in place.
bool OnlyKnownMembers(const JsonValue& o, std::initializer_list<std::string_view> known) {
    for (const auto& member : o.Members()) {
        bool found = false;
        for (const auto name : known) found = found || member.first == name;
        if (!found) return false;
    }
    return true;
}

bool Number(const JsonValue& o, const char* name, double& out) {
    const JsonValue* v = o.Find(name);
    // On failure out keeps its earlier value, so callers must test the result before using it.
    if (v == nullptr || !v->IsNumber()) return false;
    out = v->AsNumber();
    return true;
}

// Returns an empty string on success, otherwise the reason. On an error s may be partly filled;
// the caller then drops it.
std::string ReadSubstance(const JsonValue& o, Substance& s) {
    if (!o.IsObject()) return "a substance is not an object";
    if (!OnlyKnownMembers(o, {"name", "potential_mV", "halfWindow_mV", "minHeight_uA", "shape",
                              "calibrationFile", "calibrationMethod"}))
        return "unknown member in a substance";
    const JsonValue* name = o.Find("name");
    if (name == nullptr || !name->IsString()) return "substance name missing";
    s.name = name->AsString();
    if (!Number(o, "potential_mV", s.potential)) return "potential_mV missing";
    // Written as a negated comparison so that NaN is refused along with zero and negative widths.
    if (!Number(o, "halfWindow_mV", s.halfWindow) || !(s.halfWindow > 0))
        return "halfWindow_mV missing or not positive";
    if (!Number(o, "minHeight_uA", s.minHeight) || s.minHeight < 0)
        return "minHeight_uA missing or negative";
    const JsonValue* shape = o.Find("shape");
    if (shape == nullptr || !shape->IsString()) return "shape missing";
    if (shape->AsString() == "peak")
        s.shape = substance_shape::Peak;
    else if (shape->AsString() == "wave")
        s.shape = substance_shape::Wave;
    else
        return "shape must be peak or wave";
    // Both calibration members are optional; when absent, s keeps the defaults of Substance.
    if (const JsonValue* file = o.Find("calibrationFile")) {
        if (!file->IsString()) return "calibrationFile is not a string";
        s.calibrationFile = file->AsString();
    }
    if (const JsonValue* method = o.Find("calibrationMethod")) {
        if (!method->IsString()) return "calibrationMethod is not a string";
        if (method->AsString() == "comparison")
            s.calibrationMethod = 0;
        else if (method->AsString() == "curve")
            s.calibrationMethod = 1;
        else
            return "calibrationMethod must be comparison or curve";
    }
    return {};
}

}  // namespace

std::string EncodeSubstanceTable(const SubstanceTable& table) {
    JsonValue root = JsonValue::Object();
    root.Set("format", "quorvel-substances");
    root.Set("version", kSubstanceFileVersion);
    JsonValue list = JsonValue::Array();
    for (const Substance& s : table.substances) list.Append(SubstanceJson(s));
    root.Set("substances", std::move(list));
    return WriteJson(root);
}

SubstanceDecodeResult DecodeSubstanceTable(std::string_view text) {
    const JsonParseResult parsed = ParseJson(text);
    if (!parsed.value)
        return {std::nullopt, "not valid JSON at byte " + std::to_string(parsed.errorOffset)};
    const JsonValue& root = *parsed.value;
    if (!root.IsObject() || !OnlyKnownMembers(root, {"format", "version", "substances"}))
        return {std::nullopt, "not a substance table"};
    const JsonValue* format = root.Find("format");
    if (format == nullptr || !format->IsString() || format->AsString() != "quorvel-substances")
        return {std::nullopt, "not a substance table"};
    const JsonValue* version = root.Find("version");
    // Numbers are compared as doubles, so 1 and 1.0 both match while 2 or 1.5 is refused.
    if (version == nullptr || !version->IsNumber() || version->AsNumber() != kSubstanceFileVersion)
        return {std::nullopt, "unsupported version"};
    const JsonValue* list = root.Find("substances");
    if (list == nullptr || !list->IsArray()) return {std::nullopt, "substances missing"};
    SubstanceTable table;
    for (const JsonValue& item : list->Items()) {
        Substance s;
        // Returning here discards the substances already collected, so a caller gets either the
        // full table or none.
        if (std::string error = ReadSubstance(item, s); !error.empty())
            return {std::nullopt, error};
        table.substances.push_back(std::move(s));
    }
    return {std::move(table), {}};
}

// Sets tighter limits than decoding does: an empty name or a half-width of 3000 mV decodes but is
// refused here. Shape and calibration are not examined.
std::string CheckSubstance(const Substance& s) {
    if (s.name.empty()) return "Podaj nazwę substancji";
    // The finiteness test is needed for NaN, because fabs(NaN) > 5000 is false. Exactly 5000 and
    // -5000 are accepted.
    if (!std::isfinite(s.potential) || std::fabs(s.potential) > 5000)
        return "Potencjał piku poza zakresem -5000 ... 5000 mV";
    if (!(s.halfWindow > 0) || s.halfWindow > 2000)
        return "Połowa szerokości okna poza zakresem 0 ... 2000 mV";
    // The negated comparison catches NaN, and the second test catches positive infinity.
    if (!(s.minHeight >= 0) || !std::isfinite(s.minHeight))
        return "Minimalna wysokość nie może być ujemna";
    return {};
}

}  // namespace quorvel
