#include "KrNative/run/NativeMain.h"

int Native::NativeMain() {
    return 0;
}
