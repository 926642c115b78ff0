// Preloaded into Wine's 32-bit loader under the emulator, which takes MAP_FIXED_NOREPLACE for a mere hint and maps a
// taken range elsewhere. Left alone, Wine fills its address space with such strays and needs 45 seconds to start.

enum { kErrorExists = 17, kMapFixedNoReplace = 0x100000 };

typedef void* MapFunction(void*, unsigned, int, int, int, long long);

void* dlsym(void* library, const char* name);
int munmap(void* address, unsigned size);
int* __errno_location(void);

static void* const kNextLibrary = (void*)-1;
static void* const kMapFailed = (void*)-1;

void* mmap64(void* address, unsigned size, int protection, int flags, int file, long long offset) {
    static MapFunction* map;
    if (!map)
        map = (MapFunction*)dlsym(kNextLibrary, "mmap64");

    void* const mapped = map(address, size, protection, flags, file, offset);
    if (mapped == kMapFailed || mapped == address || !(flags & kMapFixedNoReplace))
        return mapped;
    munmap(mapped, size);
    *__errno_location() = kErrorExists;
    return kMapFailed;
}
