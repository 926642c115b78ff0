#pragma once

class CVolume;

// Whether less than a tenth of an initialised volume is free outside its MFT zone, where no file is put.
bool IsRealFreeSpaceLow(const CVolume& volume);
