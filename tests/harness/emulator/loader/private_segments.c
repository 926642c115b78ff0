// Preloaded into Wine's 32-bit loader under the emulator, whose threads all share one global descriptor table. The C
// library and Wine find a thread's own data through slots of that table, so a thread that reloads GS or FS, as happens
// whenever a context is restored, lands in the data of the youngest thread. This gives each one local descriptors.

enum { kModifyLdt = 123, kSetThreadArea = 243, kWriteLdt = 0x11 };
enum { kFlatData = 0x51, kWholeSpace = 0xFFFFF, kUserLocal = 7, kAnySlot = -1 };
enum { kFirstSlot = 4096, kSlots = 4096 };  // Wine hands out the slots from the bottom.

typedef struct {
    unsigned slot, base, limit, flags;
} Descriptor;

typedef struct {
    void* (*body)(void*);
    void* argument;
} Start;

typedef int CreateFunction(void*, const void*, void* (*)(void*), void*);

void* dlsym(void* library, const char* name);
long syscall(long number, ...);
void* malloc(unsigned size);
void free(void* block);
int sched_yield(void);

static void* const kNextLibrary = (void*)-1;
static unsigned short globalSelector;

static unsigned short GetSelector(void) {
    unsigned short selector;
    __asm__ volatile("mov %%gs, %0" : "=r"(selector));
    return selector;
}

static void SetSelector(unsigned short selector) {
    __asm__ volatile("mov %0, %%gs" : : "r"(selector) : "memory");
}

static Descriptor DescribeThreadData(unsigned slot) {
    Descriptor descriptor = {slot, 0, kWholeSpace, kFlatData};
    __asm__ volatile("mov %%gs:0, %0" : "=r"(descriptor.base));
    return descriptor;
}

static void UseLocalDescriptor(void) {
    static unsigned threads;
    const Descriptor descriptor = DescribeThreadData(kFirstSlot + __sync_fetch_and_add(&threads, 1) % kSlots);
    if (syscall(kModifyLdt, kWriteLdt, &descriptor, sizeof descriptor) == 0)
        SetSelector(descriptor.slot << 3 | kUserLocal);
}

// Wine finds its own thread data through FS, and takes local descriptors for that only when no global slot is free.
static void UseUpGlobalSlots(void) {
    for (Descriptor filler = DescribeThreadData(kAnySlot); syscall(kSetThreadArea, &filler) == 0;)
        filler.slot = kAnySlot;
}

__attribute__((constructor)) static void BeginProcess(void) {
    globalSelector = GetSelector();
    UseUpGlobalSlots();
    UseLocalDescriptor();
}

static void* BeginThread(void* block) {
    UseLocalDescriptor();
    const Start start = *(Start*)block;
    free(block);
    return start.body(start.argument);
}

// A new thread starts with its creator's selector, which must name the global slot for that moment.
int pthread_create(void* thread, const void* attributes, void* (*body)(void*), void* argument) {
    static int slotTaken;
    CreateFunction* const create = (CreateFunction*)dlsym(kNextLibrary, "pthread_create");
    Start* const start = malloc(sizeof *start);
    *start = (Start){body, argument};

    while (__sync_lock_test_and_set(&slotTaken, 1))
        sched_yield();
    const unsigned short ownSelector = GetSelector();
    Descriptor descriptor = DescribeThreadData(globalSelector >> 3);
    syscall(kSetThreadArea, &descriptor);
    SetSelector(globalSelector);
    const int error = create(thread, attributes, BeginThread, start);
    SetSelector(ownSelector);
    __sync_lock_release(&slotTaken);

    if (error)
        free(start);
    return error;
}
