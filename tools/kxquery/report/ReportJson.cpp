#include "ReportJson.h"

#include "tools/kxquery/Failure.h"
#include "tools/kxquery/console/ByteText.h"
#include "tools/kxquery/record/JsonWriter.h"
#include "tools/kxquery/record/RecordExplain.h"
#include "tools/kxquery/record/RecordJson.h"

#include "provider/RecordBytes.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstring>
#include <vector>

namespace kxquery {
namespace {

void writeText(JsonWriter& json, std::string_view name, std::string_view text) {
    json.key(name);
    json.text(text);
}

// An empty text as null: the step gave nothing.
void writeTextOrNull(JsonWriter& json, std::string_view name, const std::string& text) {
    json.key(name);
    if (text.empty()) {
        json.null();
    } else {
        json.text(text);
    }
}

void writeLines(JsonWriter& json, std::string_view name, const std::vector<std::string>& lines) {
    json.key(name);
    json.beginArray();
    for (const std::string& line : lines) {
        json.text(line);
    }
    json.endArray();
}

void writeMicroseconds(JsonWriter& json, std::string_view name,
                       const std::optional<std::int64_t>& microseconds) {
    json.key(name);
    if (microseconds) {
        json.number(static_cast<std::size_t>(*microseconds < 0 ? 0 : *microseconds));
    } else {
        json.null();
    }
}

void writeDll(JsonWriter& json, const DllFacts& dll) {
    writeText(json, "path", dll.path);
    json.key("present");
    json.boolean(dll.present);
    writeTextOrNull(json, "kind", dll.kind);
    writeTextOrNull(json, "versionResource", dll.versionResource);
    writeTextOrNull(json, "sha256", dll.sha256.value_or(std::string()));
    json.key("signature");
    if (dll.signature) {
        json.boolean(*dll.signature);
    } else {
        json.null();
    }
    json.key("imports");
    if (dll.imports) {
        json.beginArray();
        for (const std::string& name : *dll.imports) {
            json.text(name);
        }
        json.endArray();
    } else {
        json.null();
    }
}

void writeKxquery(const ReportDocument& report, JsonWriter& json) {
    json.key("kxquery");
    json.beginObject();
    writeText(json, "version", report.version);
    writeText(json, "abi", report.abi);
    writeText(json, "compiler", report.compiler);
    json.endObject();
}

void writeProvider(const ProviderPart& provider, JsonWriter& json) {
    json.key("provider");
    json.beginObject();
    writeDll(json, provider.file);
    writeTextOrNull(json, "loadedPath", provider.loadedPath);
    writeTextOrNull(json, "abi", provider.abi);
    writeTextOrNull(json, "abiRefusal", provider.abiRefusal);
    json.endObject();
}

void writeMachine(const MachineFacts& machine, JsonWriter& json) {
    json.key("machine");
    json.beginObject();
    writeTextOrNull(json, "windowsVersion", machine.windowsVersion);
    writeTextOrNull(json, "servicePack", machine.servicePack);
    json.key("wine");
    json.boolean(machine.wineVersion.has_value());
    writeTextOrNull(json, "wineVersion", machine.wineVersion.value_or(std::string()));
    json.key("ansiCodePage");
    json.number(machine.ansiCodePage);
    writeText(json, "currentFolder", machine.currentFolder);
    json.endObject();
}

void writeVariables(const ReportDocument& report, JsonWriter& json) {
    json.key("variables");
    json.beginObject();
    for (const auto& [name, value] : report.variables) {
        writeText(json, name, value);
    }
    json.endObject();
}

void writeDiscovery(const DiscoveryPart& discovery, JsonWriter& json) {
    json.key("discovery");
    json.beginObject();
    writeTextOrNull(json, "binPath", discovery.binPath.value_or(std::string()));
    json.key("binPathSet");
    json.boolean(discovery.binPath.has_value());
    writeTextOrNull(json, "binPathKind", discovery.binPathKind);
    writeTextOrNull(json, "binPathWarning", discovery.binPathWarning);
    json.key("library");
    json.beginObject();
    writeDll(json, discovery.library);
    json.endObject();
    json.key("loaded");
    json.boolean(discovery.called && discovery.loadError == 0);
    json.key("loadError");
    if (discovery.called && discovery.loadError != 0) {
        json.number(discovery.loadError);
    } else {
        json.null();
    }
    writeTextOrNull(json, "loadErrorMessage", discovery.loadErrorMessage);
    writeTextOrNull(json, "loadedPath", discovery.loadedPath);
    json.key("exportsEntry");
    json.boolean(discovery.exportsEntry);
    writeLines(json, "importFolders", discovery.importFolders);
    writeLines(json, "missingImports", discovery.missingImports);
    writeTextOrNull(json, "problem", discovery.problem);
    json.endObject();
}

void writeRecord(const std::optional<RecordPart>& record, JsonWriter& json) {
    json.key("record");
    if (!record) {
        json.null();
        return;
    }
    json.beginObject();
    json.key("result");
    json.number(record->result);
    const unsigned char* bytes = kx::recordBytes(record->record);
    writeText(json, "hex",
              hexString(std::vector<unsigned char>(bytes, bytes + sizeof record->record), ""));
    json.key("explain");
    writeRecordJson(explainRecord(record->record), json);
    json.endObject();
}

void writeAnswers(const AnswersPart& answers, JsonWriter& json) {
    json.key("answers");
    json.beginObject();
    writeLines(json, "failure", answers.failure);
    writeTextOrNull(json, "diagnosis", answers.diagnosis);
    json.key("keys");
    json.beginArray();
    for (const KeyAnswer& answer : answers.keys) {
        json.beginObject();
        writeText(json, "key", answer.key);
        json.key("value");
        if (answer.value) {
            json.text(*answer.value);
        } else {
            json.null();
        }
        if (!answer.value) {
            writeText(json, "failure", answer.failure);
        }
        writeLines(json, "logLines", answer.logLines);
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

void writeTiming(const ReportDocument& report, JsonWriter& json) {
    json.key("timing");
    json.beginObject();
    const std::optional<DiscoveryTiming>& discovery = report.timing;
    writeMicroseconds(json, "discoveryLoad",
                      discovery ? std::optional<std::int64_t>(discovery->load) : std::nullopt);
    writeMicroseconds(json, "discoveryCall", discovery ? discovery->call : std::nullopt);
    writeMicroseconds(json, "discoveryUnload", discovery ? discovery->unload : std::nullopt);
    json.key("queries");
    json.beginArray();
    for (const KeyAnswer& answer : report.answers.keys) {
        json.beginObject();
        writeText(json, "key", answer.key);
        writeMicroseconds(json, "microseconds", answer.microseconds);
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

// The report's refusal: the file's name, what is wrong, and what support can do instead.
[[noreturn]] void refuse(const std::string& path, const std::string& what) {
    throw Failure(path + ": " + what);
}

const nlohmann::json* member(const nlohmann::json& object, const char* name) {
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

// The record's 896 hexadecimal digits as its bytes; false for any other text.
bool decodeHex(const std::string& hex, kx::KxSystemInfo& record) {
    if (hex.size() != 2 * sizeof record) {
        return false;
    }
    unsigned char bytes[sizeof record];
    for (std::size_t index = 0; index < sizeof record; ++index) {
        int value = 0;
        for (const char digit : {hex[2 * index], hex[2 * index + 1]}) {
            const char* digits = "0123456789abcdef";
            const char* at = std::strchr(digits, digit);
            if (digit == '\0' || at == nullptr) {
                return false;
            }
            value = value * 16 + static_cast<int>(at - digits);
        }
        bytes[index] = static_cast<unsigned char>(value);
    }
    std::memcpy(&record, bytes, sizeof record);
    return true;
}

// Printable ASCII as it is, a path's backslashes among it, and every other byte as \xNN.
std::string printable(std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string shown;
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte >= 0x20 && byte < 0x7f) {
            shown.push_back(character);
        } else {
            shown += {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0xf]};
        }
    }
    return shown;
}

// The first line of what the report says went wrong, nothing in it for a terminal to act on:
// the text comes from the file, which may hold anything, and goes to standard error.
std::string problemOf(const nlohmann::json& report) {
    const nlohmann::json* discovery = member(report, "discovery");
    const nlohmann::json* problem =
        discovery != nullptr && discovery->is_object() ? member(*discovery, "problem") : nullptr;
    if (problem == nullptr || !problem->is_string()) {
        return "its reason not given";
    }
    const auto& text = problem->get_ref<const std::string&>();
    return printable(std::string_view(text).substr(0, text.find('\n')));
}

} // namespace

void writeReportJson(const ReportDocument& report, std::ostream& out) {
    JsonWriter json(out);
    json.beginObject();
    writeText(json, "$schema", kReportSchema);
    json.key("reportVersion");
    json.number(kReportVersion);
    writeKxquery(report, json);
    writeProvider(report.provider, json);
    writeMachine(report.machine, json);
    writeVariables(report, json);
    writeDiscovery(report.discovery, json);
    writeRecord(report.record, json);
    writeAnswers(report.answers, json);
    writeTiming(report, json);
    json.endObject();
    out << '\n';
}

bool looksLikeReport(std::string_view bytes) {
    const std::size_t start = bytes.find_first_not_of(" \t\r\n");
    return start != std::string_view::npos && bytes[start] == '{';
}

kx::KxSystemInfo recordOfReport(std::string_view text, const std::string& path) {
    const nlohmann::json report = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (report.is_discarded() || !report.is_object()) {
        refuse(path, "neither a record of 448 bytes nor valid JSON: it is no kxquery report, or "
                     "it was cut short or changed on the way");
    }
    const nlohmann::json* schema = member(report, "$schema");
    const nlohmann::json* version = member(report, "reportVersion");
    if (schema == nullptr || *schema != kReportSchema || version == nullptr ||
        !version->is_number_unsigned()) {
        refuse(path, "JSON, but no kxquery report: it has no \"$schema\": \"" +
                         std::string(kReportSchema) + "\" and \"reportVersion\"");
    }
    if (*version != kReportVersion) {
        refuse(path, "a kxquery report of version " + version->dump() +
                         ", and this kxquery reads "
                         "version " +
                         std::to_string(kReportVersion) + ": use the kxquery that wrote it");
    }
    const nlohmann::json* record = member(report, "record");
    if (record == nullptr || record->is_null()) {
        refuse(path, "the report holds no record: its discovery library never filled one (" +
                         problemOf(report) + ")");
    }
    const nlohmann::json* result = record->is_object() ? member(*record, "result") : nullptr;
    const nlohmann::json* hex = record->is_object() ? member(*record, "hex") : nullptr;
    kx::KxSystemInfo bytes{};
    if (result == nullptr || !result->is_number_unsigned() || hex == nullptr || !hex->is_string() ||
        !decodeHex(hex->get<std::string>(), bytes)) {
        refuse(path, "the report's record is damaged: it needs a \"result\" and a \"hex\" of " +
                         std::to_string(2 * sizeof bytes) + " lowercase hexadecimal digits");
    }
    if (*result != 0) {
        refuse(path, "the report holds no record to replay: GetUpdKxInfo failed with error "
                     "code " +
                         result->dump() + ", so the provider would have used none");
    }
    return bytes;
}

} // namespace kxquery
