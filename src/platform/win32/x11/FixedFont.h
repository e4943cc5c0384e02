// FixedFont.h: the X server's "fixed" font as bitmap display lists, read from its PCF file
// (Debian's xfonts-base) for contexts that no X server serves: off-screen surfaces.
// glXUseXFont gives a window's context the same glyphs from the server.
#pragma once

namespace orb::x11 {

// glBitmap lists listBase + i for the characters first + i, i < count, in the current
// context; false when the font file cannot be found or read.
bool BuildFixedFontLists(unsigned first, unsigned count, unsigned listBase);

} // namespace orb::x11
