// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/data_package.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "analyzer/slot_names.h"
#include "core/curve_params.h"
#include "core/json.h"
#include "files/file_io.h"
#include "files/text_import.h"

namespace quorvel {

namespace {

// Turns curves into a folder of CSV files plus one JSON descriptor, and reads such a folder back
// into curves. Points travel in the CSVs, while names, comments and parameter slots travel in a
// "curve" object inside each resource of the descriptor. The writer finishes the CSVs first and
// the descriptor last. The reader starts from the descriptor, opens the CSVs it names in order,
// and stops at the first fault. Both directions share the slot keys, so SlotKey and SlotOfKey must
// stay inverses of each other.
constexpr uint64_t kMaxDescriptorBytes = 64u << 20;
// Both limits are compared with the file's size before its memory is taken: 64 MiB for the
// descriptor, 256 MiB for one CSV. A larger file is reported as CannotOpen.
constexpr uint64_t kMaxCsvBytes = 256u << 20;

// Column name and unit. The CSV header and the schema both take their text from here, so they
// cannot drift apart; the row order must match the order in which DataPackageCsv writes its
// values.
const char* const kColumns[3][2] = {
    {"time / ms", "ms"}, {"potential / mV", "mV"}, {"current / µA", "µA"}};

// Without a precision, to_chars gives the shortest text that parses back to the same double, with
// a '.' whatever the locale. That text needs at most 24 characters, so the buffer always suffices.
void PutNumber(std::string& out, double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Slots without a name of their own are kept as "Slot<n>" so that every slot travels.
std::string SlotKey(int s) {
    const std::string_view name = SlotName(s);
    return name.empty() ? "Slot" + std::to_string(s) : std::string(name);
}

std::optional<int> SlotOfKey(const std::string& key) {
    // "Slot12" gives 12, while "Slot12x" and "Slot-1" give nullopt. A key that starts this way
    // never falls through to SlotFromText; the bare word "Slot" does.
    if (key.rfind("Slot", 0) == 0 && key.size() > 4) {
        int s = -1;
        const auto [end, ec] = std::from_chars(key.data() + 4, key.data() + key.size(), s);
        if (ec == std::errc() && end == key.data() + key.size() && s >= 0 && s < kSlotCount)
            return s;
        return std::nullopt;
    }
    return SlotFromText(key);
}

// "" for a curve whose date was never stamped, so no reader takes zeros for a date.
std::string DateText(const Curve& c) {
    // Only year, month and day are tested, since zero is a valid hour, minute and second.
    if (c.GetParam(slot::Year) <= 0 || c.GetParam(slot::Month) <= 0 || c.GetParam(slot::Day) <= 0)
        return {};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", c.GetParam(slot::Year),
                  c.GetParam(slot::Month), c.GetParam(slot::Day), c.GetParam(slot::Hour),
                  c.GetParam(slot::Minute), c.GetParam(slot::Second));
    return buffer;
}

JsonValue Schema() {
    JsonValue fields = JsonValue::Array();
    for (const auto& column : kColumns) {
        JsonValue f = JsonValue::Object();
        f.Set("name", column[0]);
        f.Set("type", "number");
        f.Set("unit", column[1]);
        fields.Append(std::move(f));
    }
    JsonValue schema = JsonValue::Object();
    schema.Set("fields", std::move(fields));
    return schema;
}

JsonValue Resource(const Curve& c, const std::string& fileName, int position) {
    JsonValue r = JsonValue::Object();
    r.Set("name", "curve-" + std::to_string(position));
    r.Set("path", fileName);
    r.Set("profile", "tabular-data-resource");
    r.Set("format", "csv");
    r.Set("mediatype", "text/csv");
    r.Set("encoding", "utf-8");
    JsonValue dialect = JsonValue::Object();
    dialect.Set("delimiter", ",");
    dialect.Set("header", true);
    r.Set("dialect", std::move(dialect));
    r.Set("schema", Schema());
    JsonValue curve = JsonValue::Object();
    curve.Set("name", c.GetName());
    curve.Set("comment", c.GetComment());
    curve.Set("date", DateText(c));
    curve.Set("file", c.GetFileName());
    JsonValue params = JsonValue::Object();
    // Every slot is written, zeros too. The date slots are among them, and a read restores the
    // date from these, not from the "date" text above.
    for (int s = 0; s < kSlotCount; ++s) params.Set(SlotKey(s), c.GetParam(s));
    curve.Set("parameters", std::move(params));
    r.Set("curve", std::move(curve));
    return r;
}

// The pointer refers into o, so o must outlive it. A member of another type counts as missing.
const std::string* StringMember(const JsonValue& o, const char* name) {
    const JsonValue* v = o.Find(name);
    return v != nullptr && v->IsString() ? &v->AsString() : nullptr;
}

// A resource path we accept: one plain file name, no folder part.
bool PlainFileName(const std::string& path) {
    // Both separators are refused on every platform. A NUL is refused because the system call
    // would end the path there and open a different name from the one checked.
    return !path.empty() && path != "." && path != ".." &&
           path.find_first_of("/\\") == std::string::npos && path.find('\0') == std::string::npos;
}

// Texts are optional, but one bad parameter fails the whole object. Values set before the failure
// stay in curve, so the caller must drop it.
bool ApplyCurveMeta(const JsonValue& meta, Curve& curve) {
    if (!meta.IsObject()) return false;
    if (const auto* s = StringMember(meta, "name")) curve.SetName(*s);
    if (const auto* s = StringMember(meta, "comment")) curve.SetComment(*s);
    if (const auto* s = StringMember(meta, "file")) curve.SetFileName(*s);
    if (const JsonValue* params = meta.Find("parameters")) {
        if (!params->IsObject()) return false;
        for (const auto& [key, value] : params->Members()) {
            const auto s = SlotOfKey(key);
            // Slots hold whole numbers: 12.0 passes, but 12.5 becomes 12 in the cast, differs from
            // the original and is refused.
            if (!s || !value.IsNumber() || value.AsNumber() != int32_t(value.AsNumber()))
                return false;
            curve.SetParam(*s, int32_t(value.AsNumber()));
        }
    }
    return true;
}

}  // namespace

std::string DataPackageCsv(const Curve& curve) {
    std::string out =
        std::string(kColumns[0][0]) + "," + kColumns[1][0] + "," + kColumns[2][0] + "\n";
    for (int k = 0; k < curve.GetCount(); ++k) {
        PutNumber(out, curve.GetTime(k));
        out += ',';
        PutNumber(out, curve.GetPotential(k));
        out += ',';
        PutNumber(out, curve.GetCurrent(k));
        out += '\n';
    }
    return out;
}

std::string DataPackageFileName(int position, const std::string& curveName) {
    char prefix[16];
    // Two digits are a minimum: 7 gives "07_" and 120 gives "120_". The position keeps curves of
    // the same name in separate files.
    std::snprintf(prefix, sizeof prefix, "%02d_", position);
    std::string name = prefix;
    for (const char c : curveName) {
        // The test is per byte, so a UTF-8 letter of two bytes becomes two underscores: "Fe µ1" at
        // position 3 gives "03_Fe___1.csv".
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_';
        name += plain ? c : '_';
    }
    return name + ".csv";
}

std::string DataPackageDescriptor(std::span<const Curve* const> curves,
                                  std::span<const std::string> fileNames) {
    JsonValue root = JsonValue::Object();
    root.Set("profile", "tabular-data-package");
    root.Set("name", "quorvel-curves");
    JsonValue resources = JsonValue::Array();
    // Curves and names are paired by index, and the shorter list ends the loop.
    for (size_t k = 0; k < curves.size() && k < fileNames.size(); ++k)
        resources.Append(Resource(*curves[k], fileNames[k], int(k + 1)));
    root.Set("resources", std::move(resources));
    return WriteJson(root);
}

DataPackageStatus WriteDataPackage(const std::string& folder,
                                   std::span<const Curve* const> curves) {
    if (curves.empty()) return DataPackageStatus::NoCurves;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // This check decides, not the error above: it accepts a folder that already existed and
    // refuses a plain file of that name.
    if (!std::filesystem::is_directory(folder, ec)) return DataPackageStatus::CannotCreateFolder;
    std::vector<std::string> names;
    for (size_t k = 0; k < curves.size(); ++k) {
        names.push_back(DataPackageFileName(int(k + 1), curves[k]->GetName()));
        const std::string csv = DataPackageCsv(*curves[k]);
        if (!WriteFileSafely(folder + "/" + names.back(),
                             {reinterpret_cast<const uint8_t*>(csv.data()), csv.size()}))
            return DataPackageStatus::WriteFailed;
    }
    // Written last, so in a new folder a failure among the CSVs leaves no descriptor that lists
    // absent files. CSVs from an earlier, longer export are not removed, but the new descriptor
    // does not list them.
    const std::string descriptor = DataPackageDescriptor(curves, names);
    if (!WriteFileSafely(folder + "/" + kDataPackageDescriptor,
                         {reinterpret_cast<const uint8_t*>(descriptor.data()), descriptor.size()}))
        return DataPackageStatus::WriteFailed;
    return DataPackageStatus::Ok;
}

// On failure, curves keeps those read before the fault, so callers must look at status first.
DataPackageReadResult ReadDataPackage(const std::string& folderOrDescriptor) {
    DataPackageReadResult r;
    std::error_code ec;
    const bool isFolder = std::filesystem::is_directory(folderOrDescriptor, ec);
    const std::string folder =
        isFolder ? folderOrDescriptor
                 : std::filesystem::path(folderOrDescriptor).parent_path().string();
    const std::string descriptorPath =
        isFolder ? folderOrDescriptor + "/" + kDataPackageDescriptor : folderOrDescriptor;
    FileBytes bytes;
    // Set before each read, so that every early return already names the file concerned.
    r.file = descriptorPath;
    if (ReadWholeFile(descriptorPath, bytes, kMaxDescriptorBytes) != ReadStatus::Ok) {
        r.status = DataPackageStatus::CannotOpen;
        return r;
    }
    const auto parsed = ParseJson({reinterpret_cast<const char*>(bytes.data.get()), bytes.size});
    // Points into parsed, which must therefore live until the loop ends.
    const JsonValue* resources = parsed.value ? parsed.value->Find("resources") : nullptr;
    if (resources == nullptr || !resources->IsArray()) {
        r.status = DataPackageStatus::Damaged;
        return r;
    }
    for (const JsonValue& resource : resources->Items()) {
        const std::string* path = resource.IsObject() ? StringMember(resource, "path") : nullptr;
        if (path == nullptr || !PlainFileName(*path)) {
            r.status = DataPackageStatus::Damaged;
            return r;
        }
        // A descriptor given as a bare file name has an empty folder; joining with "/" would then
        // look in the root folder.
        r.file = folder.empty() ? *path : folder + "/" + *path;
        FileBytes csv;
        if (ReadWholeFile(r.file, csv, kMaxCsvBytes) != ReadStatus::Ok) {
            r.status = DataPackageStatus::CannotOpen;
            return r;
        }
        const TextImportResult points =
            ParseCurveText({reinterpret_cast<const char*>(csv.data.get()), csv.size});
        // Text import can succeed without a time column, but a package curve needs all three.
        if (points.status != TextImportResult::Status::Ok || !points.hasTime) {
            r.status = DataPackageStatus::Damaged;
            r.line = points.line;
            return r;
        }
        auto curve = std::make_unique<Curve>(int(points.current.size()));
        // Relies on the three vectors having equal length, as current alone sets the count.
        for (size_t k = 0; k < points.current.size(); ++k)
            curve->AddPoint(points.time[k], points.potential[k], points.current[k]);
        const JsonValue* meta = resource.Find("curve");
        // A resource without a "curve" member still loads its points; one whose member is
        // malformed is damaged.
        if (meta != nullptr && !ApplyCurveMeta(*meta, *curve)) {
            r.status = DataPackageStatus::Damaged;
            return r;
        }
        r.curves.push_back(std::move(curve));
    }
    // An empty resources array is a readable package without curves, not a damaged one.
    if (r.curves.empty()) r.status = DataPackageStatus::NoCurves;
    r.file.clear();
    return r;
}

}  // namespace quorvel
