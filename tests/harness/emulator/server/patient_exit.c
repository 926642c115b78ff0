// Preloaded into Wine's server, which kills a process that hasn't gone within a second of announcing its end. Under the
// emulator on a busy machine that costs the exit code. The sandbox ends whatever really stays.

enum { kSystemCallKill = 62, kSignalKill = 9 };

long syscall(long number, ...);

int kill(int process, int signal) {
    return signal == kSignalKill ? 0 : (int)syscall(kSystemCallKill, process, signal);
}
