// Vector3.h: CVector3, three floats.
#pragma once

class CVector3 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // Keeps the zero initialisers above, so a default vector is (0, 0, 0).
    CVector3() = default;
    CVector3(float fX, float fY, float fZ) : x(fX), y(fY), z(fZ) {}
};
