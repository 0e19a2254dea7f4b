#pragma once

// Every byte of the record and of a component entry, field by field in offset order, the
// ranges the provider never reads included: what --explain and --compare walk. The rows come
// from the record definition itself, and the checks below prove that they cover each byte
// exactly once and that every key names one whole row.

#include "provider/ComponentLookup.h"
#include "provider/FixedKeys.h"
#include "provider/RecordBytes.h"
#include "provider/TextForms.h"
#include "provider/interface/KxSystemInfo.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace kxquery {

struct LayoutField {
    std::string_view name;
    kx::FieldSpan span;
};

// A row named after the member it describes.
#define KXQUERY_LAYOUT_FIELD(Record, member)                                                       \
    ::kxquery::LayoutField {                                                                       \
#member, KX_FIELD(Record, member)                                                          \
    }

inline constexpr std::array<LayoutField, 20> kRecordLayout{{
    KXQUERY_LAYOUT_FIELD(kx::KxSystemInfo, size),
    KXQUERY_LAYOUT_FIELD(kx::KxSystemInfo, reserved4),
    KXQUERY_LAYOUT_FIELD(kx::KxSystemInfo, firmwareVersion),
    KXQUERY_LAYOUT_FIELD(kx::KxSystemInfo, reserved16),
    KXQUERY_LAYOUT_FIELD(kx::KxSystemInfo, chipsetVersion),
    KXQUERY_LAYOUT_FIELD(kx::KxSystemInfo, globalChipId),
    KXQUERY_LAYOUT_FIELD(kx::KxSystemInfo, systemManufacturer),
    KXQUERY_LAYOUT_FIELD(kx::KxSystemInfo, kxbxFwuConfig),
    KXQUERY_LAYOUT_FIELD(kx::KxSystemInfo, capabilities),
    KXQUERY_LAYOUT_FIELD(kx::KxSystemInfo, enabledCapabilities),
    KXQUERY_LAYOUT_FIELD(kx::KxSystemInfo, reserved76),
    KXQUERY_LAYOUT_FIELD(kx::KxSystemInfo, kxbxVersion),
    KXQUERY_LAYOUT_FIELD(kx::KxSystemInfo, reserved100),
    KXQUERY_LAYOUT_FIELD(kx::KxSystemInfo, platformAttributes),
    KXQUERY_LAYOUT_FIELD(kx::KxSystemInfo, oemId),
    KXQUERY_LAYOUT_FIELD(kx::KxSystemInfo, firmwareSize),
    KXQUERY_LAYOUT_FIELD(kx::KxSystemInfo, reserved126),
    KXQUERY_LAYOUT_FIELD(kx::KxSystemInfo, criticalHotfixDescriptor),
    KXQUERY_LAYOUT_FIELD(kx::KxSystemInfo, reserved134),
    KXQUERY_LAYOUT_FIELD(kx::KxSystemInfo, components),
}};

inline constexpr std::array<LayoutField, 8> kEntryLayout{{
    KXQUERY_LAYOUT_FIELD(kx::KxComponentEntry, code),
    KXQUERY_LAYOUT_FIELD(kx::KxComponentEntry, flags),
    KXQUERY_LAYOUT_FIELD(kx::KxComponentEntry, firmwareVersion),
    KXQUERY_LAYOUT_FIELD(kx::KxComponentEntry, currentInstId),
    KXQUERY_LAYOUT_FIELD(kx::KxComponentEntry, currentUpvVersion),
    KXQUERY_LAYOUT_FIELD(kx::KxComponentEntry, expectedInstId),
    KXQUERY_LAYOUT_FIELD(kx::KxComponentEntry, expectedUpvVersion),
    KXQUERY_LAYOUT_FIELD(kx::KxComponentEntry, reserved32),
}};

// The row of the record layout that holds the component table: shown entry by entry.
inline constexpr std::size_t kComponentsRow = kRecordLayout.size() - 1;

constexpr bool sameSpan(kx::FieldSpan a, kx::FieldSpan b) {
    return a.offset == b.offset && a.width == b.width;
}

// Whether the rows follow each other without a gap or an overlap from 0 to size.
template <std::size_t N>
constexpr bool tilesExactly(const std::array<LayoutField, N>& rows, std::size_t size) {
    std::size_t next = 0;
    for (const LayoutField& row : rows) {
        if (row.span.offset != next || row.span.width == 0) {
            return false;
        }
        next += row.span.width;
    }
    return next == size;
}

// The index of the row whose span is exactly field, or rows.size().
template <std::size_t N>
constexpr std::size_t findLayoutRow(const std::array<LayoutField, N>& rows, kx::FieldSpan field) {
    for (std::size_t index = 0; index < N; ++index) {
        if (sameSpan(rows[index].span, field)) {
            return index;
        }
    }
    return N;
}

// Whether each key names one whole row: then every value can be shown beside its bytes.
template <std::size_t N, std::size_t K>
constexpr bool everyKeyNamesARow(const std::array<kx::KeyedField, K>& keys,
                                 const std::array<LayoutField, N>& rows) {
    for (const kx::KeyedField& key : keys) {
        if (findLayoutRow(rows, key.field) == N) {
            return false;
        }
    }
    return true;
}

static_assert(tilesExactly(kRecordLayout, sizeof(kx::KxSystemInfo)), "record layout");
static_assert(tilesExactly(kEntryLayout, sizeof(kx::KxComponentEntry)), "entry layout");
static_assert(sameSpan(kRecordLayout[kComponentsRow].span, KX_FIELD(kx::KxSystemInfo, components)),
              "the component table is the last row");
static_assert(everyKeyNamesARow(kx::kFixedKeys, kRecordLayout), "fixed keys name record rows");
static_assert(everyKeyNamesARow(kx::kComponentFields, kEntryLayout), "component keys name rows");

} // namespace kxquery
