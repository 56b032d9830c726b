// Linked into every Windows test program: its standard output and error in binary mode, so that
// what it prints reaches the host (and CTest's reading of the test listing) without a CR before
// every LF.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

namespace {

const bool binaryStdio = [] {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return true;
}();

}  // namespace
