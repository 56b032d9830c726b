// The executable's folder where the kernel names the running executable in /proc, and the folder
// the program starts in.

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "shell/program.h"

namespace tavolin {
namespace {

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    // Start-up runs on one thread, so the shared record of getpwuid is safe here.
    const passwd* user = getpwuid(getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : std::filesystem::path();
}

}  // namespace

std::filesystem::path executableFolder() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable.parent_path();
}

std::filesystem::path startFolder() {
    const std::filesystem::path folder = executableFolder();
    if (folder.empty() || faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) == 0) {
        return folder;
    }
    const std::filesystem::path home = homeFolder();
    std::error_code error;
    return !home.empty() && std::filesystem::is_directory(home, error) ? home : folder;
}

}  // namespace tavolin
