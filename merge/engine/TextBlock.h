// The memory of the text block, and its pages mapped from the files rather than read.
//
// The block is one range of fresh memory. The whole pages of a file may be mapped into it,
// copy-on-write, from the system's cache of the file: no copy, and no fresh memory to clear, for
// most of its bytes. A mapping shows what the file holds, not what it held: a program that later
// truncated the file would make every access past its new end fault (SIGBUS), and one that wrote
// it in place would change lines under the comparison and in the saved composite. So a file is
// mapped only under a read lease (fcntl F_SETLEASE), which the system breaks before any program
// may open the file for writing or truncate it: the break's signal copies the mapped pages into
// fresh memory in their place, and only then lets the other program go on. Where no lease can be
// had (a file open for writing elsewhere, a file of another owner, a file system without leases)
// or no mapping, the file is read as before.
#pragma once
#include <cstddef>
#include <cstdint>

// A new block of `size` bytes of zeros, or null. Holds at most one block at a time: an earlier
// one must have been released.
char* ReserveTextBlock(std::size_t size);

// Releases the block ReserveTextBlock gave and every lease of its mappings; safe without one.
void ReleaseTextBlock();

// Bytes of a memory page; the text block and the pages mapped into it begin on page boundaries.
std::size_t TextPageSize();

// Maps the whole pages of the first `count` bytes of the file open for reading on `fd` at `at`, a
// page boundary inside the block, under a read lease. Returns the number of bytes mapped: a
// multiple of the page size, and 0 when the file is to be read instead. The file's bytes after
// them still have to be read (from that offset).
uint64_t MapFilePages(int fd, char* at, uint64_t count);

// Whether the pages of the text block that MapFilePages mapped are all in fresh memory now (each
// lease broken and its pages copied), or none was mapped; for tests.
bool TextBlockIsPrivate();
