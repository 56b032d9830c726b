/*
 * Helpers for the export tests: a temporary folder that removes itself, UTF-8 conversions of
 * paths, whole-file binary reads and writes, folder listings, a fixed sample grid and hex text.
 * Folder names come back through utf8Of, so the tests compare Chinese names as plain UTF-8
 * strings.
 */
#include "test_support.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace tavolin::testing {

TempFolder::TempFolder() {
    // A name no other test (or test program running beside this one) has taken.
    std::mt19937_64 draw(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const std::filesystem::path temporary = std::filesystem::temp_directory_path();
    // Up to 100 names are tried; create_directory fails on a name that exists. If all fail, path_
    // stays empty and the destructor does nothing.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate =
            temporary / ("tavolin-export-" + std::to_string(draw() % 100000000));
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) {
            path_ = candidate;
            return;
        }
    }
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) {
        // Restores the owner's rights on the folder itself before removing it; errors in either
        // step are ignored.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
}

std::vector<std::vector<std::u16string>> sampleGrid() {
    return {
        {u"项目", u"第1、2节", u"第3、4节", u"第5、6节", u"第7、8节", u"晚   上"},
        {u"一", u"张三-李四", u"", u"王五", u"", u"赵六-钱七-孙八"},
        {u"二", u"", u"", u"", u"", u""},
        {u"三", u"1-2", u"007", u"=1+1", u"2017-09-01", u"3.14"},
        {u"四", u"周\t九", u"吴\r\n十", u"𠀀𪚥", u"€ß", u"TRUE"},
        {u"五", u"李四", u"李四", u"李四", u"李四", u"李四"},
        {u"六", u"", u"郑十一", u"", u"", u""},
        {u"日", u"王五-赵六", u"", u"", u"冯十二", u""},
    };
}

std::filesystem::path utf8Path(std::string_view utf8) {
    // The bytes are taken as char8_t, so the path is read as UTF-8 and not in the local code page.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path sourceDir() {
    const char* dir = std::getenv("TAVOLIN_SOURCE_DIR");
    // The environment at run time wins over the value fixed at build time.
    return utf8Path(dir != nullptr ? dir : TAVOLIN_SOURCE_DIR);
}

std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFileBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::set<std::string> folderEntries(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(utf8Of(entry.path().filename()));
    }
    return names;
}

std::vector<std::uint8_t> hexBytes(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    std::istringstream in(hex);
    std::string byte;
    while (in >> byte) bytes.push_back(static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16)));
    return bytes;
}

// Upper-case pairs separated by single spaces: {9, 255} gives "09 FF".
std::string toHex(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (std::uint8_t byte : bytes) {
        if (!hex.empty()) hex += ' ';
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

}  // namespace tavolin::testing
