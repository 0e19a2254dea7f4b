#include "SampleRecord.h"

#include <string.h>

/* Low byte first: 8192, which is 0x2000, is stored as 00 20. */
static void put16(unsigned char* at, unsigned value) {
    at[0] = (unsigned char)(value & 0xFFu);
    at[1] = (unsigned char)((value >> 8) & 0xFFu);
}

/* The low half goes first, so 0x8086A2C4 becomes C4 A2 86 80. */
static void put32(unsigned char* at, unsigned long value) {
    put16(at, (unsigned)(value & 0xFFFFu));
    put16(at + 2, (unsigned)((value >> 16) & 0xFFFFu));
}

/* Four 16-bit parts take eight bytes: 12.0.1045.3 is stored as 0C 00 00 00 15 04 03 00. */
static void putVersion(unsigned char* at, unsigned a, unsigned b, unsigned c, unsigned d) {
    put16(at, a);
    put16(at + 2, b);
    put16(at + 4, c);
    put16(at + 6, d);
}

struct SampleComponent {
    /* Exactly four characters with no terminator, so it must be copied by length and not as a
       string. */
    char code[4];
    unsigned long flags;
    unsigned version[4];
    unsigned long currentInstId, currentUpvVersion, expectedInstId, expectedUpvVersion;
};

/* The second entry has equal current and expected values; the first differs only in its version,
   the third in both pairs. */
static const struct SampleComponent sampleComponents[] = {
    {{'M', 'D', 'M', 'V'}, 0x1u, {4, 2, 110, 0}, 0x1A2Bu, 7, 0x1A2Bu, 8},
    {{'W', 'C', 'O', '$'}, 0x3u, {2, 0, 31, 5}, 0x22u, 12, 0x22u, 12},
    {{'L', 'O', 'C', 'L'}, 0x0u, {1, 9, 4, 2}, 0x305u, 3, 0x306u, 4},
};

static const char sampleManufacturer[] = "Contoso Systems";
static const unsigned char sampleOemId[16] = {0x4d, 0x36, 0x5b, 0x6f, 0x2e, 0x91, 0x4c, 0x11,
                                              0x9a, 0x0b, 0x00, 0x1e, 0x67, 0xc2, 0xd8, 0x05};

void fillSampleRecord(unsigned char* record) {
    size_t index;
    putVersion(record + 8, 12, 0, 1045, 3);                             /* firmware version */
    put32(record + 24, 0x00030002u);                                    /* chipset version */
    put32(record + 28, 0x8086A2C4u);                                    /* global chip identifier */
    memcpy(record + 32, sampleManufacturer, sizeof sampleManufacturer); /* with its NUL */
    put32(record + 64, 0x00000005u);      /* KXBx firmware-update configuration */
    put32(record + 68, 0x0000F03Fu);      /* capabilities */
    put32(record + 72, 0x0000A01Fu);      /* enabled capabilities */
    putVersion(record + 92, 3, 1, 20, 7); /* KXBx version */
    put32(record + 104, 0x00000011u);     /* platform attributes */
    memcpy(record + 108, sampleOemId, sizeof sampleOemId);
    put16(record + 124, 8192);        /* firmware size */
    put32(record + 130, 0x00010004u); /* critical hotfix descriptor */
    for (index = 0; index < sizeof sampleComponents / sizeof sampleComponents[0]; ++index) {
        const struct SampleComponent* component = &sampleComponents[index];
        unsigned char* entry = record + 256 + 48 * index;
        memcpy(entry, component->code, 4);
        put32(entry + 4, component->flags);
        putVersion(entry + 8, component->version[0], component->version[1], component->version[2],
                   component->version[3]);
        put32(entry + 16, component->currentInstId);
        put32(entry + 20, component->currentUpvVersion);
        put32(entry + 24, component->expectedInstId);
        put32(entry + 28, component->expectedUpvVersion);
    }
}
