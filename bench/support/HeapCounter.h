// HeapCounter.h: a benchmark's count of live and peak heap bytes (every operator new of
// the executable; plugin libraries allocate through their own runtime and are not seen).
#pragma once

#include <cstddef>

size_t HeapLiveBytes();
size_t HeapPeakBytes();
// Starts a new peak at the bytes live now.
void ResetHeapPeak();
