// Writes the tables of the GB18030 codec (web/gb18030.cpp) from the build machine's iconv.
//
//   make_gb18030_tables OUTPUT.inc
//
// Built and run on the build machine, also when the program itself is cross-compiled: the tables
// carry glibc's GB18030 to a platform that has no such code page. Every sequence and every code
// point is asked of iconv, so the tables say exactly what iconv does, including the sequences it
// rejects and the code points it cannot encode. Whatever the codec assumes about the shape of
// GB18030 is checked here; a glibc that breaks an assumption stops the build with a message.
//
// Plain C++17 and iconv only: the host compiler may be older than the one of the product.

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t noTarget = 0xFFFFFFFF;
constexpr std::uint16_t twoByteUnmapped = 0xDFFF;
constexpr std::uint16_t twoByteSupplementaryBase = 0xD800;
constexpr std::uint32_t fourByteCount = 126u * 10 * 126 * 10;
constexpr std::uint32_t encodeBlockSize = 64;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "make_gb18030_tables: %s\n", message.c_str());
    std::exit(1);
}

std::string hex(std::uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(value));
    return buffer;
}

class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {
        if (handle_ == reinterpret_cast<iconv_t>(-1)) {
            fail(std::string("iconv cannot convert ") + from + " to " + to);
        }
    }
    ~Converter() { iconv_close(handle_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // The output of converting all of `input` in one go, or false when iconv rejects any of it.
    bool convert(const std::string& input, std::string& output) {
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        char buffer[64];
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        if (iconv(handle_, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) ||
            inLeft != 0 ||
            iconv(handle_, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1)) {
            return false;
        }
        output.assign(buffer, static_cast<std::size_t>(out - buffer));
        return true;
    }

private:
    iconv_t handle_;
};

// UTF-32LE on every host, so the tables do not depend on the build machine's byte order.
class Gb18030 {
public:
    // The one code point the bytes decode to, or noTarget.
    std::uint32_t decode(const std::string& bytes) {
        std::string utf32;
        if (!decoder_.convert(bytes, utf32) || utf32.size() != 4) return noTarget;
        const auto byte = [&utf32](int i) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(utf32[i]));
        };
        const std::uint32_t codePoint = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
        if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            fail(hex(codePoint) + " is no Unicode scalar value, yet iconv decodes to it");
        }
        return codePoint;
    }

    // The bytes of a code point, or false when iconv cannot encode it.
    bool encode(std::uint32_t codePoint, std::string& bytes) {
        std::string utf32(4, '\0');
        for (int i = 0; i < 4; ++i) utf32[i] = static_cast<char>(codePoint >> (8 * i));
        return encoder_.convert(utf32, bytes);
    }

private:
    Converter decoder_{"UTF-32LE", "GB18030"};
    Converter encoder_{"GB18030", "UTF-32LE"};
};

std::uint32_t fourByteLinear(const std::string& bytes) {
    const auto at = [&bytes](int i) { return static_cast<unsigned char>(bytes[i]); };
    return ((static_cast<std::uint32_t>(at(0) - 0x81) * 10 + (at(1) - 0x30)) * 126 +
            (at(2) - 0x81)) *
               10 +
           (at(3) - 0x30);
}

std::string fourByteSequence(std::uint32_t linear) {
    std::string bytes(4, '\0');
    bytes[3] = static_cast<char>(0x30 + linear % 10);
    linear /= 10;
    bytes[2] = static_cast<char>(0x81 + linear % 126);
    linear /= 126;
    bytes[1] = static_cast<char>(0x30 + linear % 10);
    bytes[0] = static_cast<char>(0x81 + linear / 10);
    return bytes;
}

struct Run {
    std::uint32_t start;
    std::uint32_t target;
};

// Cuts a mapping of consecutive keys into runs whose targets rise by one with the key.
class RunBuilder {
public:
    void add(std::uint32_t key, std::uint32_t target) {
        if (!runs_.empty()) {
            const Run& last = runs_.back();
            const bool continues =
                last.target == noTarget
                    ? target == noTarget
                    : target != noTarget && target - last.target == key - last.start;
            if (continues) return;
        }
        runs_.push_back({key, target});
    }
    const std::vector<Run>& runs() const { return runs_; }

private:
    std::vector<Run> runs_;
};

bool isTwoByte(const std::string& bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const auto trail = static_cast<unsigned char>(bytes[1]);
    return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

bool isFourByte(const std::string& bytes) {
    const auto at = [&bytes](int i) { return static_cast<unsigned char>(bytes[i]); };
    return at(0) >= 0x81 && at(0) <= 0xFE && at(1) >= 0x30 && at(1) <= 0x39 && at(2) >= 0x81 &&
           at(2) <= 0xFE && at(3) >= 0x30 && at(3) <= 0x39;
}

template <typename Value, typename Format>
void writeArray(std::ostream& out, const char* declaration, const std::vector<Value>& values,
                int perLine, Format format) {
    out << declaration << "[" << values.size() << "] = {";
    for (std::size_t i = 0; i < values.size(); ++i) {
        out << (i % perLine == 0 ? "\n    " : " ") << format(values[i]) << ",";
    }
    out << "\n};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    Gb18030 gb;

    // One byte: ASCII is itself; every other byte only ever begins a longer sequence.
    for (std::uint32_t byte = 0; byte < 0x100; ++byte) {
        const std::uint32_t decoded = gb.decode(std::string(1, static_cast<char>(byte)));
        if (decoded != (byte < 0x80 ? byte : noTarget)) {
            fail("the single byte " + hex(byte) + " decodes unexpectedly");
        }
    }

    // Two bytes: a direct table over lead 81..FE and trail 40..FE (7F and FF included, unmapped,
    // so the index is a plain product). The few supplementary targets go to a side list.
    std::vector<std::uint16_t> twoByteDecode;
    std::vector<std::uint32_t> twoByteSupplementary;
    for (std::uint32_t lead = 0x81; lead <= 0xFE; ++lead) {
        for (std::uint32_t trail = 0x40; trail <= 0xFE; ++trail) {
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            const std::uint32_t decoded = gb.decode(bytes);
            if (decoded == noTarget) {
                twoByteDecode.push_back(twoByteUnmapped);
            } else if (!isTwoByte(bytes)) {
                fail("the malformed pair " + hex(lead << 8 | trail) + " decodes");
            } else if (decoded > 0xFFFF) {
                if (twoByteSupplementary.size() >= twoByteUnmapped - twoByteSupplementaryBase) {
                    fail("too many two-byte sequences decode outside the BMP");
                }
                twoByteDecode.push_back(static_cast<std::uint16_t>(twoByteSupplementaryBase +
                                                                   twoByteSupplementary.size()));
                twoByteSupplementary.push_back(decoded);
            } else {
                twoByteDecode.push_back(static_cast<std::uint16_t>(decoded));
            }
        }
    }

    // Four bytes: runs over the linear number of every sequence 81308130..FE39FE39.
    RunBuilder fourByteDecode;
    for (std::uint32_t linear = 0; linear < fourByteCount; ++linear) {
        fourByteDecode.add(linear, gb.decode(fourByteSequence(linear)));
    }

    // Encoding: BMP code points with two-byte sequences in a table of 64-point blocks, identical
    // blocks stored once (most blocks hold no two-byte character at all); four-byte sequences as
    // runs over the code points; the few supplementary code points with two-byte sequences apart.
    std::vector<std::uint16_t> twoByteEncode(0x10000, 0);
    RunBuilder fourByteEncode;
    std::vector<std::pair<std::uint32_t, std::uint16_t>> supplementaryTwoByte;
    std::uint32_t unencodable = 0;
    for (std::uint32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
        std::string bytes;
        std::uint32_t linear = noTarget;
        const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
        if (surrogate || !gb.encode(codePoint, bytes)) {
            if (!surrogate) ++unencodable;
        } else if (bytes.size() == 1) {
            if (codePoint >= 0x80 || static_cast<unsigned char>(bytes[0]) != codePoint) {
                fail(hex(codePoint) + " encodes to a single byte other than itself");
            }
        } else if (bytes.size() == 2 && isTwoByte(bytes)) {
            const auto code = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0]) << 8 |
                                                         static_cast<unsigned char>(bytes[1]));
            if (codePoint <= 0xFFFF) {
                twoByteEncode[codePoint] = code;
            } else {
                supplementaryTwoByte.emplace_back(codePoint, code);
            }
        } else if (bytes.size() == 4 && isFourByte(bytes)) {
            linear = fourByteLinear(bytes);
        } else {
            fail(hex(codePoint) + " encodes to a malformed sequence");
        }
        if (codePoint < 0x80 && bytes.size() != 1) fail("ASCII does not encode to itself");
        fourByteEncode.add(codePoint, linear);
    }

    // Never empty (no zero-length arrays): the list ends in an entry no code point reaches, and
    // a spare side-list entry is never indexed.
    supplementaryTwoByte.emplace_back(noTarget, 0);
    if (twoByteSupplementary.empty()) twoByteSupplementary.push_back(0);

    std::vector<std::uint16_t> encodeBlockIndex;
    std::vector<std::uint16_t> encodeBlocks;
    std::map<std::vector<std::uint16_t>, std::uint16_t> blockNumbers;
    for (std::uint32_t first = 0; first < 0x10000; first += encodeBlockSize) {
        const std::vector<std::uint16_t> block(twoByteEncode.begin() + first,
                                               twoByteEncode.begin() + first + encodeBlockSize);
        const auto known = blockNumbers.find(block);
        if (known != blockNumbers.end()) {
            encodeBlockIndex.push_back(known->second);
            continue;
        }
        const auto number = static_cast<std::uint16_t>(blockNumbers.size());
        blockNumbers.emplace(block, number);
        encodeBlockIndex.push_back(number);
        encodeBlocks.insert(encodeBlocks.end(), block.begin(), block.end());
    }

    const std::size_t tableBytes = twoByteDecode.size() * 2 + twoByteSupplementary.size() * 4 +
                                   fourByteDecode.runs().size() * 8 + encodeBlockIndex.size() * 2 +
                                   encodeBlocks.size() * 2 + fourByteEncode.runs().size() * 8 +
                                   supplementaryTwoByte.size() * 8;

    std::ostringstream out;
    out << "// Generated during the build by web/tablegen/make_gb18030_tables.cpp from the build\n"
           "// machine's iconv. Not to be edited: change the generator.\n"
           "// "
        << tableBytes << " bytes of tables; " << unencodable
        << " code points iconv cannot encode.\n\n";
    out << "constexpr std::uint32_t noTarget = " << hex(noTarget) << ";\n";
    out << "constexpr std::uint16_t twoByteUnmapped = " << hex(twoByteUnmapped) << ";\n";
    out << "constexpr std::uint16_t twoByteSupplementaryBase = " << hex(twoByteSupplementaryBase)
        << ";\n";
    out << "constexpr std::uint32_t encodeBlockSize = " << encodeBlockSize << ";\n\n";

    const auto hexValue = [](auto value) { return hex(value); };
    const auto run = [](const Run& r) {
        return "{" + hex(r.start) + ", " + (r.target == noTarget ? "noTarget" : hex(r.target)) +
               "}";
    };
    writeArray(out, "constexpr std::uint16_t twoByteDecode", twoByteDecode, 12, hexValue);
    writeArray(out, "constexpr char32_t twoByteSupplementary", twoByteSupplementary, 8, hexValue);
    writeArray(out, "constexpr Run fourByteDecode", fourByteDecode.runs(), 4, run);
    writeArray(out, "constexpr std::uint16_t encodeBlockIndex", encodeBlockIndex, 12, hexValue);
    writeArray(out, "constexpr std::uint16_t encodeBlocks", encodeBlocks, 12, hexValue);
    writeArray(out, "constexpr Run fourByteEncode", fourByteEncode.runs(), 4, run);
    writeArray(out, "constexpr TwoByteCode supplementaryTwoByte", supplementaryTwoByte, 4,
               [](const std::pair<std::uint32_t, std::uint16_t>& entry) {
                   return "{" + hex(entry.first) + ", " + hex(entry.second) + "}";
               });

    // Written beside the target and renamed, so an interrupted build leaves no half table.
    const std::string target = argv[1];
    const std::string temporary = target + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << out.str();
        if (!file.flush()) fail("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        fail("cannot rename " + temporary + " to " + target + ": " + std::strerror(errno));
    }
    return 0;
}
