// The executable's folder on Windows, from the module file name of the process.

#include <windows.h>

#include <string>

#include "shell/program.h"

namespace tavolin {

std::filesystem::path executableFolder() {
    // Paths may be longer than MAX_PATH; the buffer grows until the name fits.
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name).parent_path();
        }
        if (name.size() >= 32768) return {};
        name.resize(name.size() * 2);
    }
}

// The program is unpacked from its ZIP into a folder of the user's, which is where its saves go.
std::filesystem::path startFolder() {
    return executableFolder();
}

}  // namespace tavolin
