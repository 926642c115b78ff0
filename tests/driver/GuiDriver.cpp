// Reads calls from its input, each preceded by its size, and writes each back once it has been made.

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "tests/driver/GuiAgent.h"

int main() {
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    SCall& call = SharedCall();
    uint32_t size = 0;
    while (std::fread(&size, sizeof size, 1, stdin) && size <= SCall::kMaxSize && std::fread(&call, size, 1, stdin)) {
        MakeSharedCall();
        std::fwrite(&call, size, 1, stdout);
        std::fflush(stdout);
    }
}
