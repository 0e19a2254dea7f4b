#pragma once

// Byte-exact little-endian reads from the record. Fields such as the one at offset 130 are
// not aligned, so they are never read through a pointer of their own type.

#include "common/LittleEndian.h"
#include "provider/interface/KxSystemInfo.h"

#include <cstddef>

namespace kx {

// A field of the record (or of a component entry): where it starts and how wide it is.
struct FieldSpan {
    std::size_t offset;
    std::size_t width;
};

#define KX_FIELD(Record, member)                                                                   \
    ::kx::FieldSpan {                                                                              \
        offsetof(Record, member), sizeof(Record::member)                                           \
    }

inline const unsigned char* recordBytes(const KxSystemInfo& record) {
    return reinterpret_cast<const unsigned char*>(&record);
}

} // namespace kx
