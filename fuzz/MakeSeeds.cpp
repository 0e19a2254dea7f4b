// Writes the fuzzers' seed corpora. For the record values: the sample record followed by each
// key kxquery --all asks. For the record views: the sample record paired with itself, with a
// blank record, and with copies changed where a comparison has most to say, and the pairs the
// fuzzer seldom finds by itself (tests/support/ComparisonPairs.h), each choosing every part of
// the record with every writer in turn. For the PE import reader: the images of
// its tests, those at the edges of the file, a name and a section too.

#include "RecordViewsOracle.h"

#include "provider/interface/KxSystemInfo.h"
#include "tests/support/ComparisonPairs.h"
#include "tests/support/PeTestImage.h"
#include "tools/common/files/OwnedFile.h"
#include "tools/kxquery/query/KeyCatalog.h"
#include "tools/kxquery/record/RecordLayout.h"
#include "tools/kxquery/report/ReportJson.h"

extern "C" {
#include "standins/kxfwscan/SampleRecord.h"
}

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Record = std::vector<unsigned char>;

Record sampleRecord() {
    Record record(KX_RECORD_SIZE, 0);
    record[0] = KX_RECORD_SIZE & 0xFF;
    record[1] = KX_RECORD_SIZE >> 8;
    fillSampleRecord(record.data());
    return record;
}

// The sample with bytes put at offset.
Record changedSample(std::size_t offset, const std::string& bytes) {
    Record record = sampleRecord();
    std::memcpy(record.data() + offset, bytes.data(), bytes.size());
    return record;
}

bool writeSeed(const std::string& path, const std::vector<const Record*>& parts,
               const std::string& tail) {
    kxtools::OwnedFile file = kxtools::openFile(path, "wb");
    bool written = file != nullptr;
    for (const Record* part : parts) {
        written = written && std::fwrite(part->data(), 1, part->size(), file.get()) == part->size();
    }
    written = written && std::fwrite(tail.data(), 1, tail.size(), file.get()) == tail.size();
    // Closed here, not by the owner, so that a failure to write the last bytes out shows.
    return file != nullptr && std::fclose(file.release()) == 0 && written;
}

kx::KxSystemInfo asRecord(const Record& bytes) {
    kx::KxSystemInfo record{};
    std::memcpy(&record, bytes.data(), sizeof record);
    return record;
}

kxfuzz::Records asRecords(const std::pair<kxtest::RecordBuilder, kxtest::RecordBuilder>& pair) {
    return {pair.first.record(), pair.second.record()};
}

} // namespace

// For the report reader: a report holding each record, one whose discovery library failed
// with an error code, and one without a record.
std::vector<std::string> reportSeeds(const std::vector<Record>& records) {
    std::vector<kxquery::ReportDocument> reports(records.size() + 2);
    for (std::size_t index = 0; index < records.size(); ++index) {
        kx::KxSystemInfo record{};
        std::memcpy(&record, records[index].data(), sizeof record);
        reports[index].record = kxquery::RecordPart{0, record};
    }
    reports[records.size()].record = kxquery::RecordPart{7, kx::KxSystemInfo{}};
    reports.back().discovery.problem = "cannot load the discovery library C:\\KX\\KXFwScan.dll";
    std::vector<std::string> texts;
    for (const kxquery::ReportDocument& report : reports) {
        std::ostringstream text;
        kxquery::writeReportJson(report, text);
        texts.push_back(text.str());
    }
    return texts;
}

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: %s VALUES-CORPUS-FOLDER VIEWS-CORPUS-FOLDER PE-CORPUS-FOLDER "
                     "REPORT-CORPUS-FOLDER\n",
                     argv[0]);
        return 2;
    }
    const Record sample = sampleRecord();
    int count = 0;
    bool written = true;
    for (const std::string& key : kxquery::allKeys()) {
        written = written && writeSeed(std::string(argv[1]) + "/seed-" + std::to_string(count++),
                                       {&sample}, key);
    }

    const std::size_t entries =
        offsetof(kx::KxComponentEntry, code) + offsetof(kx::KxSystemInfo, components);
    const std::size_t manufacturer = offsetof(kx::KxSystemInfo, systemManufacturer);
    const std::string thirdCode(reinterpret_cast<const char*>(sample.data()) + entries +
                                    2 * sizeof(kx::KxComponentEntry),
                                4);
    const std::vector<Record> others = {
        sample,
        Record(KX_RECORD_SIZE, 0),
        changedSample(offsetof(kx::KxSystemInfo, firmwareVersion) + 4, "\x4e\x04\x01\x00"),
        changedSample(manufacturer, std::string("Evil\x1b[31m\nCo\\\xe9\x7f", 15)),
        changedSample(manufacturer, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"),
        changedSample(entries, thirdCode), // entry 0 takes entry 2's code and shadows it
    };
    std::vector<kxfuzz::Records> pairs;
    for (const Record& other : others) {
        pairs.push_back({asRecord(sample), asRecord(other)});
    }
    pairs.push_back(asRecords(kxtest::shadowedEntryPair()));
    pairs.push_back(asRecords(kxtest::entriesOnlyPair()));
    // Each pair once for each part of the record and each writer, an entry's fields in turn.
    int views = 0;
    for (const kxfuzz::Records& pair : pairs) {
        for (std::size_t part = 0; part < kxfuzz::kParts; ++part) {
            for (std::size_t writer = 0; writer < kxfuzz::kWriters.size(); ++writer) {
                const std::vector<std::uint8_t> input = kxfuzz::encodeViewsInput(
                    pair, part, part % kxquery::kEntryLayout.size(), writer);
                const Record bytes(input.begin(), input.end());
                written =
                    written && writeSeed(std::string(argv[2]) + "/seed-" + std::to_string(views++),
                                         {&bytes}, std::string());
            }
        }
    }

    std::vector<Record> images = {kxtest::PeImage(0x10b, kxtest::kProviderImports).bytes(),
                                  kxtest::PeImage(0x20b, kxtest::kProviderImports).bytes()};
    for (const kxtest::PeEdgeImage& edge : kxtest::edgeImages()) {
        images.push_back(edge.bytes);
    }
    int imageCount = 0;
    for (const Record& image : images) {
        written =
            written && writeSeed(std::string(argv[3]) + "/seed-" + std::to_string(imageCount++),
                                 {&image}, std::string());
    }
    int reports = 0;
    for (const std::string& report : reportSeeds(others)) {
        written = written && writeSeed(std::string(argv[4]) + "/seed-" + std::to_string(reports++),
                                       {}, report);
    }
    if (!written) {
        std::fprintf(stderr, "cannot write the seeds in %s, %s, %s and %s\n", argv[1], argv[2],
                     argv[3], argv[4]);
        return 1;
    }
    std::printf("%d seeds in %s, %d in %s, %d in %s, %d in %s\n", count, argv[1], views, argv[2],
                imageCount, argv[3], reports, argv[4]);
    return 0;
}
