// Writes the fuzzer's seed corpus: the sample record followed by each key kxquery --all asks.

#include "KeyCatalog.h"

extern "C" {
#include "SampleRecord.h"
}

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS-FOLDER\n", argv[0]);
        return 2;
    }
    unsigned char record[KX_RECORD_SIZE] = {};
    record[0] = KX_RECORD_SIZE & 0xFF;
    record[1] = KX_RECORD_SIZE >> 8;
    fillSampleRecord(record);

    int index = 0;
    for (const std::string& key : kxquery::allKeys()) {
        const std::string path = std::string(argv[1]) + "/seed-" + std::to_string(index++);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || std::fwrite(record, 1, sizeof record, file) != sizeof record ||
            std::fwrite(key.data(), 1, key.size(), file) != key.size() || std::fclose(file) != 0) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("%d seeds in %s\n", index, argv[1]);
    return 0;
}
