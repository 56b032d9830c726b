// The executable's folder where the kernel names the running executable in /proc.

#include <system_error>

#include "shell/shell.h"

namespace tavolin {

std::filesystem::path executableFolder() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable.parent_path();
}

}  // namespace tavolin
