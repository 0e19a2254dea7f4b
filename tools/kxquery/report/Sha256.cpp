#include "Sha256.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace kxquery {
namespace {

constexpr std::array<std::uint32_t, 64> kRoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr std::array<std::uint32_t, 8> kInitialState = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

constexpr std::size_t kBlockSize = 64;

std::uint32_t rotateRight(std::uint32_t value, unsigned count) {
    return (value >> count) | (value << (32 - count));
}

void compress(std::array<std::uint32_t, 8>& state, const unsigned char* block) {
    std::array<std::uint32_t, 64> schedule{};
    for (std::size_t index = 0; index < 16; ++index) {
        schedule[index] = std::uint32_t{block[4 * index]} << 24 |
                          std::uint32_t{block[4 * index + 1]} << 16 |
                          std::uint32_t{block[4 * index + 2]} << 8 | block[4 * index + 3];
    }
    for (std::size_t index = 16; index < schedule.size(); ++index) {
        const std::uint32_t early = schedule[index - 15];
        const std::uint32_t late = schedule[index - 2];
        const std::uint32_t sigma0 = rotateRight(early, 7) ^ rotateRight(early, 18) ^ (early >> 3);
        const std::uint32_t sigma1 = rotateRight(late, 17) ^ rotateRight(late, 19) ^ (late >> 10);
        schedule[index] = schedule[index - 16] + sigma0 + schedule[index - 7] + sigma1;
    }
    std::array<std::uint32_t, 8> work = state;
    for (std::size_t index = 0; index < schedule.size(); ++index) {
        const std::uint32_t e = work[4];
        const std::uint32_t a = work[0];
        const std::uint32_t sum1 = rotateRight(e, 6) ^ rotateRight(e, 11) ^ rotateRight(e, 25);
        const std::uint32_t choice = (e & work[5]) ^ (~e & work[6]);
        const std::uint32_t first =
            work[7] + sum1 + choice + kRoundConstants[index] + schedule[index];
        const std::uint32_t sum0 = rotateRight(a, 2) ^ rotateRight(a, 13) ^ rotateRight(a, 22);
        const std::uint32_t majority = (a & work[1]) ^ (a & work[2]) ^ (work[1] & work[2]);
        for (std::size_t shift = work.size() - 1; shift > 0; --shift) {
            work[shift] = work[shift - 1];
        }
        work[4] += first;
        work[0] = first + sum0 + majority;
    }
    for (std::size_t index = 0; index < state.size(); ++index) {
        state[index] += work[index];
    }
}

} // namespace

std::string sha256Hex(const std::vector<unsigned char>& bytes) {
    std::array<std::uint32_t, 8> state = kInitialState;
    const std::size_t whole = bytes.size() / kBlockSize * kBlockSize;
    for (std::size_t offset = 0; offset < whole; offset += kBlockSize) {
        compress(state, bytes.data() + offset);
    }
    // The rest, the bit 1, zeros, and the length in bits as 64 bits big-endian: one block or two.
    std::array<unsigned char, 2 * kBlockSize> tail{};
    const std::size_t rest = bytes.size() - whole;
    for (std::size_t index = 0; index < rest; ++index) {
        tail[index] = bytes[whole + index];
    }
    tail[rest] = 0x80;
    const std::size_t tailSize = rest + 1 + 8 <= kBlockSize ? kBlockSize : 2 * kBlockSize;
    const std::uint64_t bits = std::uint64_t{bytes.size()} * 8;
    for (std::size_t index = 0; index < 8; ++index) {
        tail[tailSize - 1 - index] = static_cast<unsigned char>(bits >> (8 * index));
    }
    for (std::size_t offset = 0; offset < tailSize; offset += kBlockSize) {
        compress(state, tail.data() + offset);
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const std::uint32_t word : state) {
        for (int shift = 28; shift >= 0; shift -= 4) {
            hex.push_back(kDigits[(word >> shift) & 0xf]);
        }
    }
    return hex;
}

} // namespace kxquery
