#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "export/file_output.h"
#include "export/replace_step.h"

namespace tavolin {

namespace {

// Codes that older SDK headers lack.
constexpr DWORD errorDirectoryNotSupported = 336;  // ERROR_DIRECTORY_NOT_SUPPORTED
constexpr DWORD errorDiskQuotaExceeded = 1295;     // ERROR_DISK_QUOTA_EXCEEDED

// The longest name of one file the file systems of Windows take (NTFS, FAT32, exFAT), in UTF-16
// units. Longer names fail in ways that do not say why, or (in some emulations) are cut short.
constexpr std::size_t longestName = 255;

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    bool close() {
        if (!valid()) return true;
        const bool closed = ::CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

FileWriteResult failure(DWORD code) {
    return FileWriteResult{false, static_cast<int>(code), fileErrorReason(static_cast<int>(code))};
}

bool startsWith(const std::wstring& text, const wchar_t* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The path made absolute and normalised as the system does it for any path (".", "..", "/",
// trailing dots and spaces), then written in the form that has no 260-character limit:
// "\\?\C:\..." or "\\?\UNC\server\share\...". A path already in that form stays as it is.
DWORD extendedPath(const std::filesystem::path& path, std::wstring& extended) {
    const std::wstring& given = path.native();
    if (startsWith(given, L"\\\\?\\")) {
        extended = given;
        return ERROR_SUCCESS;
    }
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()),
                                                full.data(), nullptr);
        if (length == 0) return ::GetLastError();
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);
    }
    if (startsWith(full, L"\\\\.\\")) {
        extended = full;  // a device: no other form
    } else if (startsWith(full, L"\\\\")) {
        extended = L"\\\\?\\UNC\\" + full.substr(2);
    } else {
        extended = L"\\\\?\\" + full;
    }
    return ERROR_SUCCESS;
}

// The path of the file an open handle reaches, after every link and mount point on the way.
bool finalPathOf(HANDLE file, std::wstring& finalPath) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return false;
        if (length < buffer.size()) {
            buffer.resize(length);
            finalPath = buffer;
            return true;
        }
        buffer.resize(length);
    }
}

std::wstring nameOf(const std::wstring& path) {
    const std::size_t separator = path.find_last_of(L'\\');
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// ".tavolin-" and six letters or digits: as short as a name can be and stay apart from the
// user's files, so that any name the folder takes for the workbook leaves room for it.
std::wstring temporaryName(std::uint64_t& state) {
    static const wchar_t digits[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::wstring name = L".tavolin-";
    for (int i = 0; i < 6; ++i) {
        // xorshift64: enough to keep apart the saves of a few programs in one folder.
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        name += digits[state % 36];
    }
    return name;
}

std::uint64_t seed() {
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    const std::uint64_t value = static_cast<std::uint64_t>(counter.QuadPart) ^
                                (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32) ^
                                ::GetTickCount64();
    return value != 0 ? value : 0x9E3779B97F4A7C15u;
}

DWORD writeAll(HANDLE file, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) {
            return ::GetLastError();
        }
        if (written == 0) return ERROR_WRITE_FAULT;
        done += written;
    }
    return ERROR_SUCCESS;
}

static_assert(replace_code::fileNotFound == ERROR_FILE_NOT_FOUND);
static_assert(replace_code::accessDenied == ERROR_ACCESS_DENIED);
static_assert(replace_code::sharingViolation == ERROR_SHARING_VIOLATION);
static_assert(replace_code::lockViolation == ERROR_LOCK_VIOLATION);
static_assert(replace_code::unableToRemoveReplaced == ERROR_UNABLE_TO_REMOVE_REPLACED);
static_assert(replace_code::unableToMoveReplacement == ERROR_UNABLE_TO_MOVE_REPLACEMENT);
static_assert(replace_code::unableToMoveReplacement2 == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);

class SystemReplaceCalls final : public ReplaceCalls {
public:
    SystemReplaceCalls(std::wstring target, std::wstring temporary)
        : target_(std::move(target)), temporary_(std::move(temporary)) {}

    // ReplaceFileW keeps what the old file had beside its bytes (attributes, security, creation
    // time).
    std::uint32_t replace() override {
        if (::ReplaceFileW(target_.c_str(), temporary_.c_str(), nullptr,
                           REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
            return 0;
        }
        return ::GetLastError();
    }
    // Written through to the disk before it returns.
    std::uint32_t move() override {
        if (::MoveFileExW(temporary_.c_str(), target_.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return 0;
        }
        return ::GetLastError();
    }
    bool targetNameFree() override {
        return ::GetFileAttributesW(target_.c_str()) == INVALID_FILE_ATTRIBUTES;
    }
    void removeTemporary() override { ::DeleteFileW(temporary_.c_str()); }
    void pause(std::chrono::milliseconds duration) override {
        ::Sleep(static_cast<DWORD>(duration.count()));
    }

private:
    const std::wstring target_;
    const std::wstring temporary_;
};

}  // namespace

std::string fileErrorReason(int errorNumber) {
    const DWORD code = static_cast<DWORD>(errorNumber);
    switch (code) {
        case ERROR_ACCESS_DENIED:
        case ERROR_PRIVILEGE_NOT_HELD:
            return "没有写入该文件夹或文件的权限";
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE:
        case ERROR_UNABLE_TO_REMOVE_REPLACED:
            return "文件正被其他程序使用，请关闭后重试";
        case ERROR_WRITE_PROTECT:
            return "磁盘是只读的";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
        case errorDiskQuotaExceeded:
            return "磁盘空间不足";
        case ERROR_FILE_TOO_LARGE:
            return "文件超出了允许的大小";
        case errorDirectoryNotSupported:
            return "该路径是一个文件夹";
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return "文件夹不存在";
        case ERROR_FILENAME_EXCED_RANGE:
            return "文件名过长";
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
            return "文件名中有不能使用的字符";
        case ERROR_CANT_RESOLVE_FILENAME:
            return "文件的链接过多或成环";
        case ERROR_CANT_ACCESS_FILE:
            return "链接所指的文件不存在或无法访问";
        case ERROR_NOT_READY:
        case ERROR_DEV_NOT_EXIST:
            return "磁盘未就绪或已被移除";
        case ERROR_NETNAME_DELETED:
        case ERROR_UNEXP_NET_ERR:
            return "与网络文件夹的连接中断";
        case ERROR_CRC:
        case ERROR_IO_DEVICE:
        case ERROR_GEN_FAILURE:
        case ERROR_WRITE_FAULT:
            return "磁盘读写出错";
        default:
            return "无法写入文件（错误代码 " + std::to_string(code) + "）";
    }
}

FileWriteResult writeFileWhole(const std::filesystem::path& path,
                               std::span<const std::uint8_t> bytes) {
    if (!path.has_filename()) return failure(errorDirectoryNotSupported);
    std::wstring given;
    if (const DWORD code = extendedPath(path, given); code != ERROR_SUCCESS) return failure(code);
    if (nameOf(given).size() > longestName) return failure(ERROR_FILENAME_EXCED_RANGE);

    // A save through a link updates the file the link names and leaves the link as it is: the
    // system follows the links when it opens the name, and says where it arrived.
    std::wstring target = given;
    DWORD attributes = 0;
    bool exists = false;
    {
        Handle existing(::CreateFileW(given.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (existing.valid()) {
            BY_HANDLE_FILE_INFORMATION information{};
            if (!::GetFileInformationByHandle(existing.get(), &information)) {
                return failure(::GetLastError());
            }
            attributes = information.dwFileAttributes;
            if (attributes & FILE_ATTRIBUTE_DIRECTORY) return failure(errorDirectoryNotSupported);
            // Some network folders cannot name the final path; there the name is taken as it is.
            if (!finalPathOf(existing.get(), target)) target = given;
            exists = true;
        } else {
            const DWORD code = ::GetLastError();
            if (code != ERROR_FILE_NOT_FOUND) return failure(code);
            // The name is there but leads nowhere: a link to a file that does not exist. Writing
            // over it would put a plain file in the link's place.
            const DWORD own = ::GetFileAttributesW(given.c_str());
            if (own != INVALID_FILE_ATTRIBUTES && (own & FILE_ATTRIBUTE_REPARSE_POINT)) {
                return failure(ERROR_CANT_ACCESS_FILE);
            }
        }
    }
    if (exists) {
        // The attribute says it: the user marked the file as one to keep as it is.
        if (attributes & FILE_ATTRIBUTE_READONLY) {
            return FileWriteResult{false, ERROR_ACCESS_DENIED, "文件为只读"};
        }
        // A workbook open in another program cannot be replaced; saying so before anything is
        // written spares the user a wait and the folder a stray file.
        Handle writable(::CreateFileW(target.c_str(), GENERIC_WRITE | DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!writable.valid()) return failure(::GetLastError());
    }

    // The temporary file lives beside the target so that the replace stays on one volume, where
    // it happens in one step.
    const std::wstring folder = target.substr(0, target.find_last_of(L'\\') + 1);
    std::uint64_t state = seed();
    std::wstring temporary;
    HANDLE created = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = folder + temporaryName(state);
        created = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created == INVALID_HANDLE_VALUE) {
            const DWORD code = ::GetLastError();
            if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) return failure(code);
        }
    }
    if (created == INVALID_HANDLE_VALUE) return failure(ERROR_FILE_EXISTS);

    const auto abandon = [&temporary](DWORD code) {
        ::DeleteFileW(temporary.c_str());
        return failure(code);
    };
    {
        Handle file(created);
        if (const DWORD code = writeAll(file.get(), bytes); code != ERROR_SUCCESS) {
            file.close();
            return abandon(code);
        }
        if (!::FlushFileBuffers(file.get())) {
            const DWORD code = ::GetLastError();
            file.close();
            return abandon(code);
        }
        if (!file.close()) return abandon(::GetLastError());
    }
    // A hidden or system file stays one (the replace itself keeps them on Windows, not in every
    // emulation of it).
    const DWORD kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (kept != 0) ::SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_ARCHIVE | kept);

    SystemReplaceCalls calls(target, temporary);
    const ReplaceOutcome outcome = putTemporaryInPlace(calls, exists);
    switch (outcome.end) {
        case ReplaceEnd::Replaced:
            return FileWriteResult{true, 0, {}};
        case ReplaceEnd::TemporaryKept:
            return FileWriteResult{false, static_cast<int>(outcome.code),
                                   temporaryKeptReason(temporary)};
        case ReplaceEnd::Abandoned:
            break;
    }
    return failure(outcome.code);
}

}  // namespace tavolin
