// ExtractRarMember.h: the RAR extractor, archives made by RAR 1.3 to 2.0.
//
// It owns the archive's block walk, name matching, the stored copy, the 1.5 and 2.0
// decompressors (with 2.0's audio blocks), solid chains and the encryption of those versions.
// Every call opens the archive and closes it again. A member of a plain archive is unpacked
// with a 1 MiB window of the call's own. A solid archive's state is kept from call to call
// (its directory, the window and decoders where the last member left them, the members
// unpacked on the way and not yet asked for), so that loading all its members in any order
// unpacks each once; it is let go when nothing in it can serve a later request, after damage,
// when another archive is asked, when the file changes, and at exit. Encrypted chains are never
// kept: the password is wiped when each call ends.
//
// The parts, in the order a member passes through them:
//   CRarArchive       marker, archive header, the walk over blocks and file headers
//   CRarDirectory     the file headers with where each solid chain starts, name matching
//   CRarChainState    the decoder's place in the chains, the members kept on the way
//   CRarUnpacker      one member stored or decompressed, decrypted when flagged
//   CRarCrypt         the 1.3, 1.5 and 2.0 ciphers, keyed per member
//   CRarBitInput      the member's packed bytes in small chunks, decrypted, as a bit stream
//   CRar15Decoder     versions 13 and 15: adaptive-rank codes over LZ77
//   CRar20Decoder     version 20: canonical Huffman (CRarHuffmanTable) over LZ77, audio blocks
//   CRarWindow        the 1 MiB window shared along a solid chain, flushed to the output
//   RarCrc            the CRC-32 every member is checked against
// One extraction runs at a time (a lock serialises calls from several threads).
#pragma once

// Unpacks memberName from the archive at archivePath. On success *outBuffer is a new[] block of
// *outSize bytes that the caller releases with delete[], and the result is nonzero; on any
// failure *outBuffer is null, *outSize 0 and the result 0. Names match with "\" and "/" alike and
// letter case ignored. password is null for none; it is used only for members flagged encrypted.
int ExtractRarMember(char** outBuffer, int* outSize, const char* memberName, const char* archivePath,
                     const char* password);
