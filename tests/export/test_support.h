#pragma once
// Small helpers shared by the export tests, the same on every platform.

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tavolin::testing {

// A fresh folder under the system's temporary folder, removed again with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Paths from and to UTF-8 on every platform (a narrow string is read in the ANSI code page on
// Windows, where most Chinese names would be lost).
std::filesystem::path utf8Path(std::string_view utf8);
std::string utf8Of(const std::filesystem::path& path);

// The source tree (TAVOLIN_SOURCE_DIR of the test's environment, else of the build).
std::filesystem::path sourceDir();

std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& file);
void writeFileBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);
// Names of the entries of a folder, in UTF-8.
std::set<std::string> folderEntries(const std::filesystem::path& folder);
// The free-period table as the export lays it out: headers, names, empty slots, and texts that
// a spreadsheet program would like to read as something else. The reference workbook
// (tests/export/reference/sample_table.xls) holds it.
std::vector<std::vector<std::u16string>> sampleGrid();

// "09 08 10 00" -> bytes.
std::vector<std::uint8_t> hexBytes(const std::string& hex);
std::string toHex(const std::vector<std::uint8_t>& bytes);

}  // namespace tavolin::testing
