// Input.cpp: what every CInput shares.
#include "io/Input.h"

int CInput::ReadZeroTerminated(std::string* pOut)
{
    pOut->clear();
    if (!IsOpen()) {
        return 0;
    }
    int count = 0;
    char c = 0;
    while (ReadByte(&c)) {
        pOut->push_back(c);
        ++count;
        if (c == '\0') {
            return count;
        }
    }
    // The added zero is not counted: data ending after "ab" gives three characters but returns 2.
    pOut->push_back('\0');
    return count;
}
