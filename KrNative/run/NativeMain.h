#pragma once

namespace Native {

int NativeMain();

}
