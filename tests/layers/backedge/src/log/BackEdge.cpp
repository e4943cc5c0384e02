// A log file that reaches up into the demo: the layer check must reject this tree.
#include "demo/Demo.h"
#include "platform/win32/Win32Types.h"
