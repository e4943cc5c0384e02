// TitlePicture.h: the production's 400 x 150 title picture (bitmap resource 102), a 24-bit
// BMP file compiled into the program. It is drawn by tools/gen-title-picture from our own
// sources at build time.
#pragma once

#include <cstddef>

extern const unsigned char kTitlePicture[];
extern const size_t kTitlePictureSize;
