#pragma once

#define IDR_NATIVE_PROGRAM 1153
